#pragma once
// The plain stream for an output that is not a terminal (or one that cannot be drawn on): only
// the transcript, texts as UTF-8 and line ends as CR LF; the picture and the bell write nothing.
//
// The transcript is held until the next show() and written with one write: the console shows
// the picture before every wait for a key and at the end of the run, so a reader sees each
// prompt before the program waits for its answer, and a signal that ends the process (it is
// acted on only inside a key wait) finds nothing held. Destruction writes what is still held.

#include <string>
#include <string_view>

#include "console/devices.hpp"

namespace veldrano::platform {

class PlainDisplay : public Display, public Transcript {
  public:
    explicit PlainDisplay(int fd) : fd_(fd) {}
    ~PlainDisplay() override;
    PlainDisplay(const PlainDisplay&) = delete;
    PlainDisplay& operator=(const PlainDisplay&) = delete;

    void show(const Picture&) override;
    void bell() override {}
    void text(std::string_view cp437) override;
    void line_end() override;

  private:
    void flush();
    int fd_;
    std::string held_;     // the transcript written since the last show()
    bool failed_ = false;  // the reader has gone: nothing more is written
};

}  // namespace veldrano::platform
