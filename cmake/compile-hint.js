//# allFunctionsCalledOnLoad
// SPDX-License-Identifier: MIT
// The line above: all functions of this file run as the page starts (compiled as it loads).
