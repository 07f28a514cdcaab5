// SPDX-License-Identifier: MIT
#pragma once
// The failures of a device's stream that end the program: a write that the output no longer
// takes, and a read of the keys that failed. Every platform throws them; main reports them as
// "veldrano: write error: <reason>" and "veldrano: read error: <reason>", with exit status 1.

#include <stdexcept>

namespace veldrano {

// A write that failed: the program's output is lost, so the program ends.
class WriteError : public std::runtime_error {
  public:
    explicit WriteError(int error_number);
    int error_number() const { return error_number_; }
    // The reader has gone (a broken pipe): the end is quiet, as nobody is there to read a word.
    bool reader_gone() const;

  private:
    int error_number_;
};

// A read of the keys that failed (standard input is a directory, a disk fails): what was typed
// next cannot be known, so the program ends. The end of input is not an error, and neither is a
// terminal that has hung up.
class ReadError : public std::runtime_error {
  public:
    explicit ReadError(int error_number);
    int error_number() const { return error_number_; }

  private:
    int error_number_;
};

}  // namespace veldrano
