// SPDX-License-Identifier: MIT
#pragma once
// A terminal type's terminfo entry, loaded for reading its string capabilities by name (the key
// table's), and let go again: the entry that was current before is current again afterwards.

#include <string>
#include <string_view>

struct term;

namespace veldrano::platform {

class TerminfoStrings {
  public:
    // Nothing loaded where the type is empty or not known.
    explicit TerminfoStrings(const std::string& term_type);
    ~TerminfoStrings();
    TerminfoStrings(const TerminfoStrings&) = delete;
    TerminfoStrings& operator=(const TerminfoStrings&) = delete;

    // The capability's string, empty where the entry has none (or nothing is loaded).
    std::string_view get(const char* name) const;

  private:
    term* previous_ = nullptr;
    term* loaded_ = nullptr;
};

}  // namespace veldrano::platform
