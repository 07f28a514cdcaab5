// SPDX-License-Identifier: MIT
// The texts of the run-time errors, as the stop report shows them.
#include "arithmetic/run_time_error.hpp"

namespace veldrano {

std::string_view error_message(ErrorCode code) {
    switch (code) {
        case ErrorCode::illegal_function_call:
            return "Illegal function call";
        case ErrorCode::overflow:
            return "Overflow";
        case ErrorCode::division_by_zero:
            return "Division by zero";
    }
    return "Illegal function call";
}

const char* RunTimeError::what() const noexcept {
    return error_message(code_).data();
}

}  // namespace veldrano
