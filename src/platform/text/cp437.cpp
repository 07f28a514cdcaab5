// SPDX-License-Identifier: MIT
// The tables of code page 437: its Unicode glyphs, their ASCII look-alikes, and the sorted table
// for the way back from a code point.
#include "platform/text/cp437.hpp"

#include <algorithm>
#include <utility>

#include "platform/text/utf8.hpp"

namespace veldrano::platform {

// clang-format off
const std::array<char32_t, 256> cp437_to_unicode = {
    // 0x00
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    // 0x10
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    // 0x20
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~',
    U'\u2302',
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// The ASCII look-alike of every byte from 128 on; bytes 1-31 and 127 follow below.
namespace {
constexpr char ascii_of_high[129] =
    "CueaaaaceeeiiiAA"   // 0x80 Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "EaAooouuyOUcLYPf"   // 0x90 É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounNao?--24!<>"   // 0xA0 á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    "###||||+++|+++++"   // 0xB0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "++++-+||+++++=++"   // 0xC0 └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "+++++++++++#####"   // 0xD0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "aBGpSsutFTOdoeen"   // 0xE0 α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "=+><||/=o..Vn2# ";  // 0xF0 ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ nbsp
constexpr char ascii_of_low[33] =
    " oov+++*o0oMF!!*"   // 0x00 blank ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    "><|!PS-|^v><L-^v";  // 0x10 ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼
}  // namespace
// clang-format on

void append_utf8(std::string& out, uint8_t cp437) {
    append_utf8_code_point(out, cp437_to_unicode[cp437]);
}

char ascii_fallback(uint8_t cp437) {
    if (cp437 >= 0x20 && cp437 < 0x7F) return static_cast<char>(cp437);
    if (cp437 == 0x7F) return '^';  // ⌂
    if (cp437 < 0x20) return ascii_of_low[cp437];
    return ascii_of_high[cp437 - 0x80];
}

namespace {
// The code points of the glyph bytes outside printable ASCII (1-31, 127, 128-255, and Greek beta
// for 0xE1) with their bytes, sorted by code point for the way back.
using ReverseTable = std::array<std::pair<char32_t, uint8_t>, 128 + 33>;
ReverseTable make_reverse_table() {
    ReverseTable table{};
    size_t n = 0;
    for (int b = 1; b < 32; ++b)
        table[n++] = {cp437_to_unicode[b], static_cast<uint8_t>(b)};
    table[n++] = {cp437_to_unicode[0x7F], 0x7F};
    for (int b = 0x80; b < 0x100; ++b)
        table[n++] = {cp437_to_unicode[b], static_cast<uint8_t>(b)};
    table[n++] = {U'\u03B2', 0xE1};  // Greek beta, drawn as the same glyph as sharp s
    std::sort(table.begin(), table.end());
    return table;
}
}  // namespace

std::optional<uint8_t> unicode_to_cp437(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
    if (c < 0x80) return std::nullopt;
    static const ReverseTable table = make_reverse_table();
    auto it = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, uint8_t>{c, 0});
    if (it == table.end() || it->first != c) return std::nullopt;
    return it->second;
}

}  // namespace veldrano::platform
