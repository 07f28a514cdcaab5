// SPDX-License-Identifier: MIT
#pragma once
// A read of the keys that failed (standard input is a directory, a disk fails): what was typed
// next cannot be known, so the program ends, with "read error: <reason>" as its word. The end of
// input is not an error, and neither is a terminal that has hung up.

#include <stdexcept>

namespace veldrano::platform {

class ReadError : public std::runtime_error {
  public:
    explicit ReadError(int error_number);
    int error_number() const { return error_number_; }

  private:
    int error_number_;
};

}  // namespace veldrano::platform
