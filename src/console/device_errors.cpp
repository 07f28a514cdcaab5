// SPDX-License-Identifier: MIT
// The failures' words: "write error: " or "read error: " and the reason.
#include "console/device_errors.hpp"

#include <cerrno>
#include <cstring>
#include <string>

namespace veldrano {

WriteError::WriteError(int error_number)
    : std::runtime_error(std::string("write error: ") + std::strerror(error_number)),
      error_number_(error_number) {}

bool WriteError::reader_gone() const {
    return error_number_ == EPIPE;
}

ReadError::ReadError(int error_number)
    : std::runtime_error(std::string("read error: ") + std::strerror(error_number)),
      error_number_(error_number) {}

}  // namespace veldrano
