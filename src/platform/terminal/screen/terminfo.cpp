// SPDX-License-Identifier: MIT
#include "platform/terminal/screen/terminfo.hpp"

#include <cctype>
#include <utility>

#include "console/picture.hpp"
#include "platform/terminal/screen/capabilities.hpp"
#include "platform/text/utf8.hpp"

// term.h defines a macro for every capability name; it comes last and alone.
#include <term.h>

namespace veldrano::platform {

// For one parameter the value itself is the cache index, so `values` only lands in columns_, which
// that path never reads, and the cache grows as values are used.
ParameterizedSequence::ParameterizedSequence(std::string format, int values)
    : format_(std::move(format)), columns_(values) {}

ParameterizedSequence ParameterizedSequence::grid(std::string format, int row_count,
                                                  int column_count) {
    ParameterizedSequence s(std::move(format), column_count);
    // The cache gets its full size at once, 25 × 80 = 2,000 strings for cup, so no call within the
    // grid moves it; an absent capability takes no space.
    if (s.present())
        s.cache_.resize(static_cast<size_t>(row_count) * static_cast<size_t>(column_count));
    return s;
}

const std::string& ParameterizedSequence::operator()(int value) const {
    return expanded(static_cast<size_t>(value), value, 0, 1);
}

// The key is row-major: with 80 columns, row 2 and column 5 give 165. The column must stay below
// columns_, since (0, 80) would share slot 80 with (1, 0).
const std::string& ParameterizedSequence::operator()(int row, int column) const {
    return expanded(
        static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column), row,
        column, 2);
}

namespace {
std::string without_padding(const char* sequence);
}  // namespace

std::string ParameterizedSequence::once(int first, int second) const {
    if (format_.empty()) return {};
    const char* s = tiparm(format_.c_str(), first, second);
    return s != nullptr ? without_padding(s) : std::string{};
}

// The reference points into cache_, so a later call that grows the cache can invalidate it. Values
// must not be negative, as they become the index. Although const, this fills the mutable caches,
// so concurrent calls need outside locking.
const std::string& ParameterizedSequence::expanded(size_t index, int first, int second,
                                                   int parameters) const {
    static const std::string none;
    if (format_.empty()) return none;
    if (cache_.size() <= index) cache_.resize(index + 1);
    // A flag apart from the string marks a slot as expanded, because an empty string is a possible
    // result and would otherwise be worked out again each time.
    if (done_.size() <= index) done_.resize(cache_.size());
    if (!done_[index]) {
        // tiparm returns a buffer that its next call reuses, so the text is copied out right away.
        const char* s = parameters == 2 ? tiparm(format_.c_str(), first, second)
                                        : tiparm(format_.c_str(), first);
        std::string out = s != nullptr ? without_padding(s) : std::string{};
        cache_[index] = std::move(out);
        done_[index] = true;
    }
    return cache_[index];
}

namespace {

// A sequence as the terminal gets it: the padding ("$<5>", "$<50*/>") left out, since the
// terminal is never slower than its line.
std::string without_padding(const char* sequence) {
    std::string out;
    for (const char* p = sequence; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = p + 2;
            while (*end != '\0' && (std::isdigit(static_cast<unsigned char>(*end)) || *end == '.' ||
                                    *end == '*' || *end == '/'))
                ++end;
            // Only a closed "$<...>" is dropped: p lands on the '>' and the loop steps past it.
            // Without the '>' the '$' is copied like any other character.
            if (*end == '>') {
                p = end;
                continue;
            }
        }
        out.push_back(*p);
    }
    return out;
}

const char* capability(const char* name) {
    char* s = tigetstr(name);
    // tigetstr answers null for an absent capability and -1 for a name that is no string
    // capability; callers see both as null.
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
    return s;
}

std::string plain(const char* name) {
    const char* s = capability(name);
    return s != nullptr ? without_padding(s) : std::string{};
}

// Padding stays in here, as it is taken out after each expansion.
std::string format(const char* name) {
    const char* s = capability(name);
    return s != nullptr ? s : "";
}

template <typename... Args>
std::string with_parameters(const char* name, Args... args) {
    const char* s = capability(name);
    if (s == nullptr) return {};
    return without_padding(tiparm(s, args...));
}

// Every query here reads ncurses's current terminal, so the entry to read must still be cur_term.
void read_entry(TerminfoEntry& e) {
    int colors = tigetnum("colors");
    e.colors = colors > 0 ? colors : 0;
    // tigetflag gives -1 for a name that is no boolean capability, hence the comparisons with 0
    // rather than a plain truth test.
    e.wraps_at_once = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    e.back_colour_erase = tigetflag("bce") > 0;
    e.cup = ParameterizedSequence::grid(format("cup"), screen_rows, screen_columns);
    e.hpa = ParameterizedSequence(format("hpa"), screen_columns);
    e.cuf = ParameterizedSequence(format("cuf"), screen_columns);
    e.cub = ParameterizedSequence(format("cub"), screen_columns);
    e.cuu = ParameterizedSequence(format("cuu"), screen_rows);
    e.cud = ParameterizedSequence(format("cud"), screen_rows);
    e.vpa = ParameterizedSequence(format("vpa"), screen_rows);
    e.home = plain("home");
    // Counts run to a full row of 80, and slot 0 exists too, so this takes 81 values.
    e.ech = ParameterizedSequence(format("ech"), screen_columns + 1);
    e.dl = ParameterizedSequence(format("dl"), screen_rows);
    e.il = ParameterizedSequence(format("il"), screen_rows);
    // With 0 columns the two-parameter call would key on the second value alone, mixing up regions
    // with the same bottom; expand this one through once().
    e.csr = ParameterizedSequence(format("csr"), 0);
    e.ind = plain("ind");
    e.ri = plain("ri");
    e.dl1 = plain("dl1");
    e.il1 = plain("il1");
    e.cr = plain("cr");
    e.cub1 = plain("cub1");
    e.cud1 = plain("cud1");
    e.el = plain("el");
    e.ed = plain("ed");
    e.sgr0 = plain("sgr0");
    e.bold = plain("bold");
    e.blink = plain("blink");
    // 256 colours give 16 foregrounds and 8 backgrounds, 8 give 8 of each, and fewer than 8 give
    // none, leaving those strings empty.
    int settable = e.colors >= 16 ? 16 : e.colors >= 8 ? 8 : 0;
    for (int c = 0; c < settable; ++c)
        e.setaf[c] = with_parameters("setaf", c);
    for (int c = 0; c < 8 && c < settable; ++c)
        e.setab[c] = with_parameters("setab", c);
    e.civis = plain("civis");
    e.cnorm = plain("cnorm");
    e.cvvis = plain("cvvis");
    // Where Ss is absent these stay empty, which TerminalDisplay tests to decide how it sets the
    // cursor's shape.
    e.ss_underline = with_parameters("Ss", 4);
    e.ss_block = with_parameters("Ss", 2);
    e.ss_default = with_parameters("Ss", 0);
    e.se = plain("Se");
    e.bel = plain("bel");
    e.clear = plain("clear");
    e.smkx = plain("smkx");
    e.rmkx = plain("rmkx");
}

// The longest terminal type a message shows whole; a longer one is cut, so that the message
// stays one readable line.
constexpr size_t longest_name_shown = 40;

// The longest terminal type that can name an entry: each entry is a file named after its type,
// and no file name is longer. ncurses 6.4's setupterm answers a name of more than 512 bytes with
// the error it gives for a missing database (-1), a shorter unknown one with 0.
constexpr size_t longest_entry_name = 255;

// The terminal type in quotes, cut to a readable length.
std::string quoted_name(const std::string& term) {
    if (term.size() <= longest_name_shown) return "\"" + term + "\"";
    size_t cut = longest_name_shown;
    // If a two-byte character fills bytes 39 and 40, byte 40 is a continuation, so the cut moves
    // back to 39 and the character is left out whole.
    while (cut > 0 && is_utf8_continuation(static_cast<uint8_t>(term[cut])))
        --cut;  // not inside a UTF-8 character
    std::string quoted = "\"";
    quoted.append(term, 0, cut);
    return quoted + "...\"";
}

}  // namespace

std::optional<TerminfoEntry> load_terminfo(const std::string& term, int fd, std::string& why,
                                           const Surroundings& around) {
    if (term.empty()) {
        why = "TERM is not set";
        return std::nullopt;
    }
    // cur_term is global to the process; it is put back on each path after setupterm, so loading
    // leaves the caller's terminal current.
    TERMINAL* previous = cur_term;
    int error = 0;
    // Passing &error makes setupterm return on failure instead of printing a message and exiting.
    if (setupterm(term.c_str(), fd, &error) != 0) {
        // A 600-byte name can also yield -1, so the length test reports it as unknown rather than
        // blaming the database.
        why = error == -1 && term.size() <= longest_entry_name
                  ? "the terminfo database cannot be found"
                  : "the terminal type " + quoted_name(term) + " is not known";
        set_curterm(previous);
        return std::nullopt;
    }
    TERMINAL* loaded = cur_term;
    TerminfoEntry entry;
    entry.name = term;
    entry.surroundings = around;
    // Both answers are taken while the loaded entry is current, since they are needed after it has
    // been freed.
    bool hardcopy = tigetflag("hc") > 0;
    bool addressable = capability("cup") != nullptr;
    if (addressable && !hardcopy) read_entry(entry);
    set_curterm(previous);
    // Freed only after the previous terminal is current again, and not when setupterm handed back
    // that same one. The entry holds its own copies of the strings, so it outlives this.
    if (loaded != previous) del_curterm(loaded);
    if (!addressable || hardcopy) {
        why = "the terminal type " + quoted_name(term) + " cannot position the cursor";
        return std::nullopt;
    }
    apply_capability_rules(entry, around);
    return entry;
}

}  // namespace veldrano::platform
