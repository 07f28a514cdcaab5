// SPDX-License-Identifier: MIT
#pragma once
// The run-time errors that stop the program, and the exception that carries one to the run loop.

#include <exception>
#include <string_view>

namespace veldrano {

enum class ErrorCode : int {
    illegal_function_call = 5,
    overflow = 6,
    division_by_zero = 11,
};

// "Illegal function call", "Overflow" or "Division by zero".
std::string_view error_message(ErrorCode code);

// Thrown at the first trapped fault; nothing below the run loop catches it.
class RunTimeError : public std::exception {
  public:
    explicit RunTimeError(ErrorCode code) : code_(code) {}
    ErrorCode code() const { return code_; }
    const char* what() const noexcept override;

  private:
    ErrorCode code_;
};

}  // namespace veldrano
