// SPDX-License-Identifier: MIT
#pragma once
// <windows.h> with only what the platform needs and without the min and max macros.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
