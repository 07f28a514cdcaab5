// SPDX-License-Identifier: MIT
#pragma once
// The plain stream's transcript of positioned writes: each text followed by its line end, CR LF.

#include <initializer_list>
#include <string>
#include <string_view>

namespace veldrano::test {

inline std::string transcript_lines(std::initializer_list<std::string_view> texts) {
    std::string out;
    for (std::string_view text : texts) {
        out += text;
        out += "\r\n";
    }
    return out;
}

}  // namespace veldrano::test
