#include "platform/core/log.h"

#include <cstdint>

namespace tvk {

namespace {

// The length of the UTF-8 sequence that starts `text` at `at`, 0 when it is not one.
size_t sequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    const uint8_t lead = byte(at);
    size_t n = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (lead >= 0xf5 || n == 0 || at + n > text.size()) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
    const uint8_t second = byte(at + 1);
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) ||
        (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second >= 0x90))
        return 0;
    return n;
}

std::string hexEscape(uint8_t byte) {
    static const char* hex = "0123456789abcdef";
    return std::string("\\x") + hex[byte >> 4] + hex[byte & 15];
}

// How one character shows: itself, or an escape for a control character (C0, DEL, C1) and
// a byte that starts no UTF-8 sequence. `used` is how many bytes of `text` it took.
std::string shown(std::string_view text, size_t at, bool escapeBackslash, size_t& used) {
    const uint8_t c = uint8_t(text[at]);
    used = 1;
    if (c == '\n') return "\\n";
    if (c == '\r') return "\\r";
    if (c == '\t') return "\\t";
    if (c == '\\' && escapeBackslash) return "\\\\";
    if (c < 0x20 || c == 0x7f) return hexEscape(c);
    if (c < 0x80) return std::string(1, char(c));
    size_t n = sequenceLength(text, at);
    if (n == 0) return hexEscape(c);
    // U+0080 to U+009F are the C1 controls: a terminal may act on them as on ESC.
    used = n;
    if (n == 2 && c == 0xc2 && uint8_t(text[at + 1]) < 0xa0)
        return hexEscape(c) + hexEscape(uint8_t(text[at + 1]));
    return std::string(text.substr(at, n));
}

}  // namespace

std::string shownValue(std::string_view value, size_t limit) {
    std::string out;
    size_t characters = 0;
    for (size_t at = 0; at < value.size();) {
        size_t used = 0;
        std::string piece = shown(value, at, true, used);
        // An escape counts as the characters it is written with.
        size_t width = piece.size() > 1 && piece[0] == '\\' ? piece.size() : 1;
        if (characters + width > limit) return out + "...";
        out += piece;
        characters += width;
        at += used;
    }
    return out;
}

std::string oneLogLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (size_t at = 0; at < line.size();) {
        size_t used = 0;
        out += shown(line, at, false, used);
        at += used;
    }
    return out;
}

}  // namespace tvk
