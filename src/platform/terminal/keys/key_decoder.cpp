// SPDX-License-Identifier: MIT
// The libtermkey glue: the vetted bytes go into libtermkey, its keys come out translated into
// ours (the terminals' own meanings from terminal_keys), a sequence that fills its buffer is
// taken apart, and a held one is let go when the caller forces it.
#include "platform/terminal/keys/key_decoder.hpp"

#include <termkey.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/terminal/keys/sequence_guard.hpp"
#include "platform/terminal/keys/terminal_keys.hpp"
#include "platform/text/cp437.hpp"
#include "platform/text/utf8.hpp"

namespace veldrano::platform {

namespace {

uint8_t our_modifiers(int termkey_modifiers) {
    uint8_t m = 0;
    if (termkey_modifiers & TERMKEY_KEYMOD_SHIFT) m |= modifier::shift;
    if (termkey_modifiers & TERMKEY_KEYMOD_CTRL) m |= modifier::ctrl;
    if (termkey_modifiers & TERMKEY_KEYMOD_ALT) m |= modifier::alt;
    return m;
}

std::optional<KeyName> named_keysym(TermKeySym sym) {
    switch (sym) {
        case TERMKEY_SYM_BACKSPACE:
        case TERMKEY_SYM_DEL:  // 0x7F where it is not taken as Backspace already
            return KeyName::backspace;
        case TERMKEY_SYM_TAB:
            return KeyName::tab;
        case TERMKEY_SYM_ENTER:
            return KeyName::enter;
        case TERMKEY_SYM_ESCAPE:
            return KeyName::escape;
        case TERMKEY_SYM_UP:
            return KeyName::up;
        case TERMKEY_SYM_DOWN:
            return KeyName::down;
        case TERMKEY_SYM_LEFT:
            return KeyName::left;
        case TERMKEY_SYM_RIGHT:
            return KeyName::right;
        case TERMKEY_SYM_HOME:
        case TERMKEY_SYM_FIND:  // ESC [1~: Home, as numbered_keys has it
            return KeyName::home;
        case TERMKEY_SYM_END:
        case TERMKEY_SYM_SELECT:  // ESC [4~: End
            return KeyName::end;
        case TERMKEY_SYM_INSERT:
            return KeyName::insert;
        case TERMKEY_SYM_DELETE:
            return KeyName::del;
        case TERMKEY_SYM_PAGEUP:
            return KeyName::page_up;
        case TERMKEY_SYM_PAGEDOWN:
            return KeyName::page_down;
        default:
            return std::nullopt;
    }
}

// A CSI sequence that libtermkey does not know: a row of terminal_keys.hpp, or no key.
Key unknown_csi(TermKey* termkey, const TermKeyKey& key) {
    std::array<long, 16> args{};
    size_t count = args.size();
    unsigned long command = 0;
    if (termkey_interpret_csi(termkey, &key, args.data(), &count, &command) != TERMKEY_RES_KEY) {
        return Key::other();
    }
    return unknown_csi_key(command, args.data(), count, our_modifiers(key.modifiers));
}

Key unicode_key(long code_point, int termkey_modifiers, bool utf8) {
    const bool ctrl = (termkey_modifiers & TERMKEY_KEYMOD_CTRL) != 0;
    const bool alt = (termkey_modifiers & TERMKEY_KEYMOD_ALT) != 0;
    if (ctrl && alt) return Key::other();
    if (ctrl) {
        // libtermkey reports the control codes 1-26 as Ctrl with a lower-case letter.
        if (code_point == 'h' || code_point == 'H') return Key::named(KeyName::backspace);
        if ((code_point >= 'a' && code_point <= 'z') || (code_point >= 'A' && code_point <= 'Z')) {
            return Key::character(static_cast<uint8_t>(code_point & 0x1F));
        }
        switch (code_point) {
            case ' ':  // NUL: Ctrl+Space, Ctrl+@, Ctrl+2
            case '@':
            case '2':
                return Key::character(0);
            case '[':
            case '\\':
            case ']':
            case '^':
            case '_':
                return Key::character(static_cast<uint8_t>(code_point & 0x1F));
            default:
                return Key::other();
        }
    }
    if (alt) {
        if (code_point > ' ' && code_point < 0x7F) {
            return Key::alt_character(static_cast<uint8_t>(code_point));
        }
        return Key::other();
    }
    if (code_point < 0 || (!utf8 && code_point >= 0x80)) return Key::other();
    return typed_character(static_cast<char32_t>(code_point));
}

// libtermkey leaves fields unset for some sequences it half knows: its enumerations are read as
// the integers they are, so that a stray value is only an unknown key.
template <typename Enumeration>
int as_int(const Enumeration& value) {
    static_assert(sizeof(Enumeration) == sizeof(int));
    int i = 0;
    std::memcpy(&i, &value, sizeof i);
    return i;
}

Key translate(TermKey* termkey, const TermKeyKey& key, FunctionKeyNumbering numbering, bool utf8) {
    const uint8_t modifiers = our_modifiers(key.modifiers);
    switch (as_int(key.type)) {
        case TERMKEY_TYPE_UNICODE:
            return unicode_key(key.code.codepoint, key.modifiers, utf8);
        case TERMKEY_TYPE_KEYSYM: {
            const int sym = as_int(key.code.sym);
            if (sym < 0 || sym >= TERMKEY_N_SYMS) return Key::other();
            const std::optional<KeyName> name = named_keysym(static_cast<TermKeySym>(sym));
            if (!name) return Key::other();
            if (*name == KeyName::enter && modifiers == modifier::ctrl) {
                return Key::character(10);  // Ctrl+Enter is Ctrl+J, the line feed
            }
            return Key::named(*name, modifiers);
        }
        case TERMKEY_TYPE_FUNCTION:
            return numbered_function_key(numbering, key.code.number, modifiers);
        case TERMKEY_TYPE_UNKNOWN_CSI:
            return unknown_csi(termkey, key);
        default:  // mouse, position and mode reports, strings
            return Key::other();
    }
}

// Adjusts the terminfo strings libtermkey loads. A key capability that is one control byte
// (the Linux console's suspend key, ^Z) would hide that Ctrl key, so it is dropped; Backspace
// keeps its ^? or ^H.
const char* adjust_terminfo(const char* name, const char* value, void*) {
    if (value != nullptr && value[0] != '\0' && value[1] == '\0' &&
        static_cast<unsigned char>(value[0]) < 0x20 && std::string_view(name) != "key_backspace") {
        return nullptr;
    }
    return value;
}

}  // namespace

KeyDecoder::KeyDecoder(const std::string& term, bool utf8)
    : numbering_(numbering_of(term)), utf8_(utf8), guard_(utf8, rewrite_for_libtermkey) {
    const int flags = (utf8 ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW) | TERMKEY_FLAG_CONVERTKP |
                      TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_NOSTART;
    termkey_ = termkey_new_abstract(term.c_str(), flags);
    if (termkey_ == nullptr) throw std::bad_alloc();
    // The terminfo entry is loaded by termkey_start, through the hook.
    termkey_hook_terminfo_getstr(termkey_, adjust_terminfo, nullptr);
    if (!termkey_start(termkey_)) {
        termkey_destroy(termkey_);
        throw std::runtime_error("the key decoder could not be started");
    }
    termkey_set_canonflags(termkey_, termkey_get_canonflags(termkey_) | TERMKEY_CANON_DELBS);
}

KeyDecoder::~KeyDecoder() {
    termkey_destroy(termkey_);
}

void KeyDecoder::push(std::string_view bytes) {
    guard_.push(bytes);
    from_guard(false);
}

void KeyDecoder::from_guard(bool release) {
    if (ready_start_ > 0 && ready_start_ * 2 >= ready_.size()) {
        ready_.erase(0, ready_start_);
        ready_start_ = 0;
    }
    guard_.take(ready_, release);
}

bool KeyDecoder::starts_plain_key(uint8_t b) const {
    return (b >= 0x20 && b < 0x7F) || (utf8_ && utf8_length(b) > 1);
}

std::optional<Key> KeyDecoder::plain_key() {
    const auto b = static_cast<uint8_t>(ready_[ready_start_]);
    if (b >= 0x20 && b < 0x7F) {
        ++ready_start_;
        return Key::character(b);
    }
    if (!utf8_) return std::nullopt;
    const std::optional<Utf8Character> c =
        decode_utf8_character(std::string_view(ready_).substr(ready_start_));
    // libtermkey reads U+0080-U+009F as Ctrl+Alt keys, U+FFFE and U+FFFF as U+FFFD, and broken
    // characters its own way.
    if (!c || c->code_point < 0xA0 || (c->code_point & 0xFFFE) == 0xFFFE) return std::nullopt;
    ready_start_ += c->length;
    return typed_character(c->code_point);
}

bool KeyDecoder::termkey_empty() const {
    return termkey_get_buffer_remaining(termkey_) == termkey_get_buffer_size(termkey_);
}

size_t KeyDecoder::to_termkey() {
    if (ready_start_ == ready_.size()) return 0;
    // One part at a time, so that a plain key after it is read without libtermkey once it has
    // taken the part: an escape sequence with all the printable bytes after it (the terminfo
    // entry's keys may go on over any of them: the Linux console's F1 is ESC [ [ A), or the bytes
    // up to the next that may begin a plain key or an escape sequence. No further than libtermkey
    // has room for, so that each byte is looked at a bounded number of times.
    constexpr char esc = 0x1B;
    const size_t room = std::max<size_t>(termkey_get_buffer_remaining(termkey_), 1);
    const size_t last = std::min(ready_.size(), ready_start_ + room);
    const bool sequence = ready_[ready_start_] == esc;
    size_t end = ready_start_ + 1;
    for (; end < last; ++end) {
        const auto b = static_cast<uint8_t>(ready_[end]);
        const bool printable = b >= 0x20 && b < 0x7F;
        if (sequence ? !(printable || b == esc) : (b == esc || starts_plain_key(b))) break;
    }
    size_t n = termkey_push_bytes(termkey_, ready_.data() + ready_start_, end - ready_start_);
    if (n == static_cast<size_t>(-1)) n = 0;
    ready_start_ += n;
    if (ready_start_ == ready_.size()) {
        ready_.clear();
        ready_start_ = 0;
    }
    return n;
}

std::optional<Key> KeyDecoder::next() {
    return take(false);
}

std::optional<Key> KeyDecoder::next_forced() {
    return take(true);
}

std::optional<Key> KeyDecoder::take(bool force) {
    for (;;) {
        from_guard(false);
        // libtermkey gets more bytes only once it has taken all it had, or when it asks for them.
        // (Its buffer may be empty and still not report all its room: NONE tells.)
        TermKeyKey key{};
        TermKeyResult result = termkey_empty() ? TERMKEY_RES_NONE : termkey_getkey(termkey_, &key);
        if (result == TERMKEY_RES_NONE && ready_start_ < ready_.size()) {
            if (starts_plain_key(static_cast<uint8_t>(ready_[ready_start_]))) {
                if (std::optional<Key> plain = plain_key()) {
                    partial_ = false;
                    return plain;
                }
            }
            to_termkey();
            result = termkey_getkey(termkey_, &key);
        }
        const bool more_ready = ready_start_ < ready_.size();
        if (result == TERMKEY_RES_AGAIN && more_ready && to_termkey() > 0)
            continue;  // the rest of the sequence was ready
        if (result == TERMKEY_RES_AGAIN || (result == TERMKEY_RES_NONE && guard_.holding())) {
            // A sequence that fills the whole buffer can never complete: take it apart.
            const bool stuck = result == TERMKEY_RES_AGAIN && more_ready;
            if (!force && !stuck) {
                partial_ = true;
                return std::nullopt;
            }
            if (result == TERMKEY_RES_NONE) {
                from_guard(true);  // the held sequence, as it stands
                continue;
            }
            result = termkey_getkey_force(termkey_, &key);
        }
        if (result != TERMKEY_RES_KEY) {
            partial_ = false;
            if (ready_start_ < ready_.size()) continue;  // libtermkey has room for more now
            return std::nullopt;
        }
        partial_ = false;
        return translate(termkey_, key, numbering_, utf8_);
    }
}

bool KeyDecoder::empty() const {
    return !guard_.holding() && ready_start_ == ready_.size() && termkey_empty();
}

int KeyDecoder::escape_wait_ms() const {
    return termkey_get_waittime(termkey_);
}

void KeyDecoder::clear() {
    guard_.clear();
    ready_.clear();
    ready_start_ = 0;
    TermKeyKey key{};
    while (termkey_getkey_force(termkey_, &key) == TERMKEY_RES_KEY) {
    }
    partial_ = false;
}

}  // namespace veldrano::platform
