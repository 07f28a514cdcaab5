// SPDX-License-Identifier: MIT
#pragma once
// A pipe whose write end the code under test writes into, and whose read end the test empties
// without waiting; both ends are closed with the object.
//
//   test::PipeCapture capture;
//   StreamDisplay display(capture.fd());
//   ...
//   EXPECT_EQ(capture.take(), "Veldrano Program\r\n");

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace veldrano::test {

class PipeCapture {
  public:
    PipeCapture() { EXPECT_EQ(pipe2(fds_, O_NONBLOCK), 0); }
    ~PipeCapture() {
        close(fds_[0]);
        close(fds_[1]);
    }
    PipeCapture(const PipeCapture&) = delete;
    PipeCapture& operator=(const PipeCapture&) = delete;

    int fd() const { return fds_[1]; }  // the write end
    // Everything written since the last take.
    std::string take() {
        std::string out;
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds_[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        return out;
    }

  private:
    int fds_[2] = {-1, -1};
};

}  // namespace veldrano::test
