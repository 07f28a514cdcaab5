// SPDX-License-Identifier: MIT
#pragma once
// Conversion of an edited line into a text or a number, or its rejection with the message that
// precedes "Redo from start".

#include <string_view>

namespace veldrano {

enum class Rejection : uint8_t { none, overflow, type_mismatch };
std::string_view rejection_message(Rejection rejection);  // "", "Overflow", "Type mismatch"

struct ScannedText {
    bool accepted = false;
    std::string_view text;  // a view into the scanned line
};

enum class NumberKind : uint8_t { single, double_ };

struct ScannedNumber {
    bool accepted = false;
    Rejection rejection = Rejection::none;  // why it was not accepted
    double value = 0;  // the accepted value; for a single destination, the single widened
};

ScannedText scan_text(std::string_view line);
ScannedNumber scan_number(std::string_view line, NumberKind destination);

}  // namespace veldrano
