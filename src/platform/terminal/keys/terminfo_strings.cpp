// SPDX-License-Identifier: MIT
#include "platform/terminal/keys/terminfo_strings.hpp"

// term.h defines a macro for every capability name; it comes last and alone.
#include <term.h>

namespace veldrano::platform {

TerminfoStrings::TerminfoStrings(const std::string& term_type) : previous_(cur_term) {
    if (term_type.empty()) return;
    int error = 0;
    // Standard error's descriptor only for setupterm's own checks: nothing is written to it.
    if (setupterm(term_type.c_str(), 2, &error) == 0) {
        loaded_ = cur_term;
    } else {
        set_curterm(previous_);
    }
}

TerminfoStrings::~TerminfoStrings() {
    if (loaded_ == nullptr) return;
    set_curterm(previous_);
    if (loaded_ != previous_) del_curterm(loaded_);
}

std::string_view TerminfoStrings::get(const char* name) const {
    if (loaded_ == nullptr) return {};
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return s;
}

}  // namespace veldrano::platform
