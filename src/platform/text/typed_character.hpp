// SPDX-License-Identifier: MIT
#pragma once
// A character typed on a keyboard (a terminal's, a stream's or the page's), as a key.

#include "console/key.hpp"

namespace veldrano::platform {

// A typed character (not a control code) as a key: its code page 437 byte, or Key::other().
Key typed_character(char32_t code_point);

}  // namespace veldrano::platform
