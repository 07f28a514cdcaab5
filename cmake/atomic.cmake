# SPDX-License-Identifier: MIT
# VELDRANO_ATOMIC_LIBRARIES: what a program that uses std::atomic as the platform does must link.
# Nothing on most CPUs; libatomic where the compiler calls out to it for an operation it has no
# instruction for: GCC 12 on riscv64 makes a one-byte exchange (std::atomic<bool>::exchange, the
# signal flags) a call of __atomic_exchange_1 in libatomic. Found by linking a program of those
# operations without, then with -latomic.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)
set(atomic_program [[
#include <atomic>
std::atomic<bool> flag{false};
std::atomic<int> number{-1};
int main() {
    const bool was = flag.exchange(true);
    number.store(was ? 1 : 2);
    return number.exchange(0) + number.load();
}
]])
cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles("${atomic_program}" VELDRANO_ATOMIC_LINKS_ALONE)
if(VELDRANO_ATOMIC_LINKS_ALONE)
    set(VELDRANO_ATOMIC_LIBRARIES "")
else()
    set(CMAKE_REQUIRED_LIBRARIES atomic)
    check_cxx_source_compiles("${atomic_program}" VELDRANO_ATOMIC_LINKS_WITH_LIBATOMIC)
    if(NOT VELDRANO_ATOMIC_LINKS_WITH_LIBATOMIC)
        message(FATAL_ERROR "std::atomic does not link, not even with -latomic (is the "
                            "compiler's libatomic installed? CMakeFiles/ has the checks' log)")
    endif()
    set(VELDRANO_ATOMIC_LIBRARIES atomic)
    message(STATUS "std::atomic needs libatomic here: linked")
endif()
cmake_pop_check_state()
