#include "game/player_name.h"

#include <array>

#include "platform/core/random.h"
#include "platform/ui/utf8.h"

namespace tvk::player_name {
namespace {

// Decodes the character at `i` and moves past it; a broken sequence is one U+FFFD.
char32_t next(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        c = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + size_t(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += size_t(extra) + 1;
    return c;
}

struct Span {
    char32_t first, last;
};

// Letters and digits beyond ASCII, by block: the same answer on every machine and in the
// browser, whatever locale the system has. Signs and punctuation inside these blocks are
// listed apart below.
constexpr Span kWordCharacters[] = {
    {0x00C0, 0x024F},                      // Latin-1 letters, Latin Extended-A and -B
    {0x0370, 0x03FF},                      // Greek
    {0x0400, 0x0481},                      // Cyrillic letters
    {0x048A, 0x052F},                      // Cyrillic letters, supplement
    {0x0531, 0x0556},                      // Armenian
    {0x0561, 0x0587},   {0x05D0, 0x05EA},  // Hebrew
    {0x0620, 0x064A},                      // Arabic letters
    {0x0660, 0x0669},                      // Arabic-Indic digits
    {0x0671, 0x06D3},   {0x06F0, 0x06F9}, {0x0904, 0x0939},  // Devanagari
    {0x0966, 0x096F},   {0x0E01, 0x0E30},                    // Thai
    {0x0E50, 0x0E59},   {0x10A0, 0x10FF},                    // Georgian
    {0x1100, 0x11FF},                                        // Hangul Jamo
    {0x1E00, 0x1EFF},                      // Latin Extended Additional (Vietnamese)
    {0x1F00, 0x1FBC},                      // Greek Extended
    {0x3041, 0x3096},                      // Hiragana
    {0x309D, 0x309F},   {0x30A1, 0x30FA},  // Katakana
    {0x30FC, 0x30FF},   {0x3105, 0x312F},  // Bopomofo
    {0x3131, 0x318E},                      // Hangul compatibility Jamo
    {0x31F0, 0x31FF},                      // Katakana extensions
    {0x3400, 0x4DBF},                      // CJK extension A
    {0x4E00, 0x9FFF},                      // CJK unified ideographs
    {0xA000, 0xA48C},                      // Yi
    {0xAC00, 0xD7A3},                      // Hangul syllables
    {0xF900, 0xFAFF},                      // CJK compatibility ideographs
    {0xFF10, 0xFF19},                      // full-width digits
    {0xFF21, 0xFF3A},                      // full-width Latin
    {0xFF41, 0xFF5A},   {0xFF66, 0xFF9F},  // half-width Katakana
    {0xFFA0, 0xFFDC},                      // half-width Hangul
    {0x20000, 0x2FA1F},                    // CJK extensions B and later
    {0x3005, 0x3007},                      // ideographic iteration mark, closing mark, number zero
};

bool wordCharacter(char32_t c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c < 0x80) return false;
    if (c == 0x00D7 || c == 0x00F7 || c == 0x0375 || c == 0x037E || c == 0x0384 || c == 0x0385 ||
        c == 0x0387 || c == 0x03F6)
        return false;  // signs among the letters
    for (const Span& s : kWordCharacters) {
        if (c >= s.first && c <= s.last) return true;
    }
    return false;
}

constexpr std::array<std::string_view, 24> kFirst{
    "Swift",  "Brave",  "Lucky", "Quiet", "Wild",  "Bright", "Bold",   "Calm",
    "Clever", "Daring", "Eager", "Fuzzy", "Happy", "Jolly",  "Mighty", "Noble",
    "Quick",  "Rapid",  "Sly",   "Sunny", "Tiny",  "Witty",  "Zesty",  "Cosmic"};
constexpr std::array<std::string_view, 24> kSecond{
    "Otter", "Comet", "Falcon", "Fox",   "Panda", "Tiger", "Raven", "Badger",
    "Lynx",  "Wolf",  "Hawk",   "Koala", "Gecko", "Moose", "Orca",  "Puma",
    "Robin", "Yak",   "Bison",  "Heron", "Owl",   "Seal",  "Hare",  "Crane"};

}  // namespace

bool allowedCharacter(char32_t c) {
    return c == ' ' || c == '-' || c == '_' || wordCharacter(c);
}

int length(std::string_view name) {
    int n = 0;
    for (size_t i = 0; i < name.size(); ++n)
        next(name, i);
    return n;
}

bool valid(std::string_view name) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    int n = 0;
    bool word = false;
    for (size_t i = 0; i < name.size(); ++n) {
        char32_t c = next(name, i);
        if (!allowedCharacter(c)) return false;
        word = word || wordCharacter(c);
    }
    return word && n <= kMaxLength;
}

std::string append(std::string_view name, std::string_view typed) {
    std::string out(name);
    int n = length(name);
    for (size_t i = 0; i < typed.size() && n < kMaxLength;) {
        char32_t c = next(typed, i);
        if (!allowedCharacter(c)) continue;
        appendUtf8(out, c);
        ++n;
    }
    return out;
}

std::string eraseLast(std::string_view name) {
    size_t last = 0;
    for (size_t i = 0; i < name.size();) {
        last = i;
        next(name, i);
    }
    return std::string(name.substr(0, last));
}

std::string finished(std::string_view name) {
    size_t b = name.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    size_t e = name.find_last_not_of(' ');
    std::string out(name.substr(b, e - b + 1));
    return valid(out) ? out : std::string();
}

std::string generate(Random& random) {
    std::string name(kFirst[size_t(random.range(0, int(kFirst.size())))]);
    name += kSecond[size_t(random.range(0, int(kSecond.size())))];
    name += std::to_string(random.range(10, 100));
    return name;
}

}  // namespace tvk::player_name
