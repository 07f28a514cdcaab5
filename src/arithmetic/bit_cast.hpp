// SPDX-License-Identifier: MIT
#pragma once
// The bits of one trivially copyable value as another type of the same size. The standard
// library's std::bit_cast where it has one; a copy of the bytes where it has not (the C++
// library of the WebAssembly toolchain lacks it).

#include <cstring>
#include <type_traits>
#if __has_include(<bit>)
#include <bit>
#endif

namespace veldrano {

template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) To bit_cast(const From& from)
noexcept {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
#endif
}

}  // namespace veldrano
