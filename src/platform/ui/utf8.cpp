/*
 * Converts between UTF-8 bytes and code points. Decoding never fails: malformed input yields
 * replacement characters, and results are appended, so the caller clears the list first.
 */
#include "platform/ui/utf8.h"

#include <cstdint>

namespace tvk {

void decodeUtf8(std::string_view text, std::vector<char32_t>& out) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        auto b = static_cast<uint8_t>(text[i]);
        int extra;
        char32_t cp;
        char32_t min;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, min = 0x10000;
        } else {
            // A stray continuation byte or an impossible lead byte costs one replacement
            // character.
            out.push_back(kReplacementChar);
            ++i;
            continue;
        }
        size_t j = i + 1;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= n || (static_cast<uint8_t>(text[j]) & 0xC0) != 0x80) break;
            // Six bits per continuation byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (static_cast<uint8_t>(text[j]) & 0x3F);
        }
        bool complete = j == i + 1 + size_t(extra);
        // The minimum rejects overlong forms, such as C0 80 for zero; surrogates and values past
        // 0x10FFFF are rejected too.
        bool valid = complete && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        out.push_back(valid ? cp : kReplacementChar);
        // A cut-off sequence gives up only the bytes it consumed, so the next lead byte counts.
        i = j;
    }
}

// Expects a valid code point, as nothing is checked here. The lead byte carries the length and the
// top bits: 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace tvk
