#pragma once
// Writing a whole text to a file descriptor: short writes go on where they stopped, an
// interrupted write is retried, and a non-blocking descriptor that is full is waited on.

#include <string_view>

namespace veldrano::platform {

// Returns false when the descriptor no longer takes bytes (a closed pipe, a terminal that is
// gone); what was not written then is dropped.
bool write_all(int fd, std::string_view bytes);

}  // namespace veldrano::platform
