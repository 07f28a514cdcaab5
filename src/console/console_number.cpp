// SPDX-License-Identifier: MIT
// Console::show_number: a double or a single shown as its number text.
#include "arithmetic/number_text.hpp"
#include "console/console.hpp"

namespace veldrano {

// A number is shown as its number text, by the rules of a shown text (the fit rule included).
void Console::show_number(double value, Ending ending) {
    poll_break();
    show_fitted(number_text(value).view(), ending);
}

void Console::show_number(float value, Ending ending) {
    poll_break();
    show_fitted(number_text(value).view(), ending);
}

}  // namespace veldrano
