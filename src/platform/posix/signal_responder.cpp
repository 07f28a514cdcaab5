// SPDX-License-Identifier: MIT
// The program thread's answer to the signal flags after a wake-up: ending on a terminating
// signal, taking the terminal back after a stop, redrawing after a stop or a resize.
#include "platform/posix/signal_responder.hpp"

#include "platform/posix/signal_handlers.hpp"
#include "platform/posix/signals.hpp"
#include "platform/posix/terminal_session.hpp"

namespace veldrano::platform {

void SignalResponder::operator()() const {
    SignalFlags& flags = signal_flags();
    if (int signal_number = flags.terminate.load(); signal_number != 0) {
        end_by_signal(signal_number);  // restores what the session registered
    }
    bool continued = flags.continued.exchange(false);
    bool resized = flags.resized.exchange(false);
    if (continued && session_ != nullptr) session_->resume();
    if ((continued || resized) && redraw_) redraw_();
}

}  // namespace veldrano::platform
