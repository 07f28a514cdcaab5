// SPDX-License-Identifier: MIT
// The trie of key sequences, the function keys' numbering, and the table of a terminal type:
// its terminfo entry's key capabilities first, then the measured rows.
#include "platform/terminal/keys/key_table.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "platform/terminal/keys/key_rows.hpp"
#include "platform/terminal/keys/terminfo_strings.hpp"

namespace veldrano::platform {

uint32_t KeyTable::child(uint32_t node, uint8_t byte) const {
    for (uint32_t c = nodes_[node].first_child; c != 0; c = nodes_[c].next_sibling) {
        if (nodes_[c].byte == byte) return c;
    }
    return 0;
}

void KeyTable::add(std::string_view sequence, Key key) {
    if (sequence.empty()) return;
    uint32_t node = 0;
    for (char c : sequence) {
        const auto byte = static_cast<uint8_t>(c);
        uint32_t next = child(node, byte);
        if (next == 0) {
            next = static_cast<uint32_t>(nodes_.size());
            Node added;
            added.byte = byte;
            added.next_sibling = nodes_[node].first_child;
            nodes_.push_back(added);
            nodes_[node].first_child = next;
        }
        node = next;
    }
    if (nodes_[node].has_key) return;
    nodes_[node].has_key = true;
    nodes_[node].key = key;
    longest_ = std::max(longest_, sequence.size());
}

KeyTable::Match KeyTable::match(std::string_view input) const {
    Match found;
    uint32_t node = 0;
    for (size_t i = 0; i < input.size(); ++i) {
        node = child(node, static_cast<uint8_t>(input[i]));
        if (node == 0) return found;
        if (nodes_[node].has_key) {
            found.length = i + 1;
            found.key = nodes_[node].key;
        }
    }
    found.may_grow = nodes_[node].first_child != 0;
    return found;
}

FunctionKeyNumbering numbering_of(std::string_view term) {
    if (term.starts_with("rxvt") || term.starts_with("linux")) return FunctionKeyNumbering::vt220;
    return FunctionKeyNumbering::xterm;
}

Key numbered_function_key(FunctionKeyNumbering numbering, int n, uint8_t modifiers) {
    auto f = [](int number) {  // 1-12
        return static_cast<KeyName>(static_cast<int>(KeyName::f1) + number - 1);
    };
    if (n >= 1 && n <= 12) return Key::named(f(n), modifiers);
    if (numbering == FunctionKeyNumbering::xterm) {
        static constexpr std::array<uint8_t, 5> groups = {
            modifier::shift,
            modifier::ctrl,
            modifier::ctrl | modifier::shift,
            modifier::alt,
            modifier::alt | modifier::shift,
        };
        const int group = (n - 13) / 12;
        if (n >= 13 && group < static_cast<int>(groups.size())) {
            return Key::named(f((n - 13) % 12 + 1), modifiers | groups[group]);
        }
        return Key::other();
    }
    if (n >= 13 && n <= 22) return Key::named(f(n - 10), modifiers | modifier::shift);
    if (n >= 23 && n <= 34) return Key::named(f(n - 22), modifiers | modifier::ctrl);
    if (n >= 35 && n <= 44)
        return Key::named(f(n - 32), modifiers | modifier::ctrl | modifier::shift);
    return Key::other();
}

namespace {

// The entry's capability, when it is a sequence a terminal can send as a key: it begins with
// ESC and has more after it (a capability of one control byte, such as the Linux console's
// suspend key ^Z, would hide that Ctrl key; Backspace's ^? or ^H the decoder reads by rule).
std::string_view key_capability(const TerminfoStrings& entry, const char* name) {
    const std::string_view sequence = entry.get(name);
    if (sequence.size() < 2 || sequence[0] != '\x1B') return {};
    return sequence;
}

struct NamedCapability {
    const char* name;
    KeyName key;
    uint8_t modifiers;
};
constexpr NamedCapability plain_keys[] = {
    {"kcuu1", KeyName::up, 0},
    {"kcud1", KeyName::down, 0},
    {"kcuf1", KeyName::right, 0},
    {"kcub1", KeyName::left, 0},
    {"khome", KeyName::home, 0},
    {"kend", KeyName::end, 0},
    {"kich1", KeyName::insert, 0},
    {"kdch1", KeyName::del, 0},
    {"kpp", KeyName::page_up, 0},
    {"knp", KeyName::page_down, 0},
    {"kcbt", KeyName::tab, modifier::shift},
    {"kent", KeyName::enter, 0},
    // The shifted keys of the standard names.
    {"kri", KeyName::up, modifier::shift},
    {"kind", KeyName::down, modifier::shift},
    {"kLFT", KeyName::left, modifier::shift},
    {"kRIT", KeyName::right, modifier::shift},
    {"kHOM", KeyName::home, modifier::shift},
    {"kEND", KeyName::end, modifier::shift},
    {"kIC", KeyName::insert, modifier::shift},
    {"kDC", KeyName::del, modifier::shift},
    {"kPRV", KeyName::page_up, modifier::shift},
    {"kNXT", KeyName::page_down, modifier::shift},
};

// The extended names of the modified keys (kLFT5 is Ctrl+Left): the name and a digit 2-8, whose
// value less one is the set of Shift 1, Alt 2, Ctrl 4, as in xterm's modifier parameter.
struct ModifiedCapability {
    const char* name;
    KeyName key;
};
constexpr ModifiedCapability modified_keys[] = {
    {"kUP", KeyName::up},         {"kDN", KeyName::down},  {"kLFT", KeyName::left},
    {"kRIT", KeyName::right},     {"kHOM", KeyName::home}, {"kEND", KeyName::end},
    {"kIC", KeyName::insert},     {"kDC", KeyName::del},   {"kPRV", KeyName::page_up},
    {"kNXT", KeyName::page_down},
};

uint8_t modifiers_of_digit(int digit) {
    const int bits = digit - 1;
    uint8_t m = 0;
    if (bits & 1) m |= modifier::shift;
    if (bits & 2) m |= modifier::alt;
    if (bits & 4) m |= modifier::ctrl;
    return m;
}

void add_terminfo_keys(KeyTable& table, const TerminfoStrings& entry,
                       FunctionKeyNumbering numbering) {
    for (const NamedCapability& c : plain_keys) {
        table.add(key_capability(entry, c.name), Key::named(c.key, c.modifiers));
    }
    for (const ModifiedCapability& c : modified_keys) {
        for (int digit = 2; digit <= 8; ++digit) {
            const std::string name = c.name + std::to_string(digit);
            table.add(key_capability(entry, name.c_str()),
                      Key::named(c.key, modifiers_of_digit(digit)));
        }
    }
    for (int n = 1; n <= 63; ++n) {
        const std::string name = "kf" + std::to_string(n);
        table.add(key_capability(entry, name.c_str()), numbered_function_key(numbering, n, 0));
    }
}

}  // namespace

KeyTable key_table_for(const std::string& term) {
    KeyTable table;
    add_shared_rows(table);
    add_terminfo_keys(table, TerminfoStrings(term), numbering_of(term));
    add_measured_rows(table, term);
    return table;
}

}  // namespace veldrano::platform
