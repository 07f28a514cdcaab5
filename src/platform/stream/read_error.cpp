// SPDX-License-Identifier: MIT
// The failed read's word: "read error: " and the reason.
#include "platform/stream/read_error.hpp"

#include <cstring>
#include <string>

namespace veldrano::platform {

ReadError::ReadError(int error_number)
    : std::runtime_error(std::string("read error: ") + std::strerror(error_number)),
      error_number_(error_number) {}

}  // namespace veldrano::platform
