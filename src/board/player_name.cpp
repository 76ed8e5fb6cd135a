/*
 * Turns a player's name into one canonical UTF-8 form or refuses it with a reason. The bytes are
 * checked first, then normalised to NFC and trimmed, and only that result is tested character by
 * character and measured. The returned text can therefore differ from the input, and it is the
 * form to store or compare.
 */
#include "board/player_name.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace tvk::board {

namespace {

// Counted in code points after normalising, not in bytes. The refusal text below spells out the
// number and must change with it.
constexpr int kMaxCharacters = 16;

bool validUtf8(std::string_view s) {
    int32_t i = 0;
    const auto n = static_cast<int32_t>(s.size());
    while (i < n) {
        UChar32 c = 0;
        // Advances `i` past one character and sets `c` negative when the bytes are ill-formed.
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, n, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> normalisePlayerName(std::string_view utf8, std::string& reason) {
    // Checked up front because fromUTF8 would replace bad bytes with U+FFFD instead of failing.
    if (!validUtf8(utf8)) {
        reason = "the name is not UTF-8 text";
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        reason = "names cannot be checked on this server";
        return std::nullopt;
    }
    icu::UnicodeString name = nfc->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                                 utf8.data(), static_cast<int32_t>(utf8.size()))),
                                             status);
    if (U_FAILURE(status)) {
        reason = "the name cannot be normalised";
        return std::nullopt;
    }
    // Only the ends are trimmed; inner spaces stay and count. A name of spaces alone becomes empty
    // and is refused below.
    name.trim();
    int characters = 0;
    bool afterBase = false;  // a mark belongs to the letter or digit before it
    for (int32_t i = 0; i < name.length();) {
        const UChar32 c = name.char32At(i);
        // A character outside the basic plane takes two UTF-16 units but counts once.
        i += U16_LENGTH(c);
        ++characters;
        const int8_t type = u_charType(c);
        // Some letters draw nothing (the Hangul fillers): what the Unicode data calls ignorable
        // is refused with the control and format characters.
        const bool invisible = u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) != 0;
        // The range covers ICU's five consecutive letter categories, upper case to other letter.
        const bool letterOrDigit =
            !invisible && ((type >= U_UPPERCASE_LETTER && type <= U_OTHER_LETTER) ||
                           type == U_DECIMAL_DIGIT_NUMBER);
        const bool mark = type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK ||
                          type == U_ENCLOSING_MARK;
        if (letterOrDigit) {
            afterBase = true;
        } else if (mark && afterBase && !invisible) {
            // e.g. the vowel signs of Indic scripts
        } else if (c == ' ' || c == '-' || c == '_') {
            // A mark right after a separator, or at the start, has no base and is refused. Several
            // marks in a row after one letter pass, each counted unless NFC merged it: "e" with
            // U+0301 becomes one character.
            afterBase = false;
        } else {
            reason = "a name has only letters, digits, spaces, '-' and '_'";
            return std::nullopt;
        }
    }
    if (characters == 0) {
        reason = "the name is empty";
        return std::nullopt;
    }
    if (characters > kMaxCharacters) {
        reason = "a name has at most 16 characters";
        return std::nullopt;
    }
    std::string out;
    name.toUTF8String(out);
    return out;
}

}  // namespace tvk::board
