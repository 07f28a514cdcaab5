// typed_character (declared in key_decoder.hpp) in a file of its own: the stream keyboard uses it
// too, also in builds without libtermkey (VELDRANO_TERMINAL=OFF).

#include <optional>

#include "platform/cp437.hpp"
#include "platform/key_decoder.hpp"

namespace veldrano::platform {

Key typed_character(char32_t code_point) {
    // A glyph of the control range (U+2665 is byte 3) is not typed as that control key.
    const std::optional<uint8_t> byte = unicode_to_cp437(code_point);
    return byte && *byte >= 0x20 ? Key::character(*byte) : Key::other();
}

}  // namespace veldrano::platform
