#include <gtest/gtest.h>

#include <set>

#include "board/player_name.h"
#include "board/secrets.h"

namespace tvk::board {
namespace {

TEST(Names, KeepsLettersAndDigitsOfAnyScriptInNfc) {
    struct Case {
        const char* given;
        const char* kept;
    };
    const Case cases[] = {
        {"Ana_99", "Ana_99"},
        {"  Zoë  ", "Zoë"},
        {"Zoe\xCC\x88", "Zo\xC3\xAB"},  // e + combining diaeresis becomes one character
        {"Пётр-1", "Пётр-1"},
        {"王小明", "王小明"},
        {"नमस्ते", "नमस्ते"},  // the vowel signs and virama belong to their letters
        {"a b", "a b"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
    };
    for (const Case& c : cases) {
        std::string reason;
        const auto name = normalisePlayerName(c.given, reason);
        ASSERT_TRUE(name) << c.given << ": " << reason;
        EXPECT_EQ(*name, c.kept);
    }
}

TEST(Names, RefusesWhatIsNotANameWithAReason) {
    const char* refused[] = {
        "",
        "   ",
        "ABCDEFGHIJKLMNOPQ",      // 17 characters
        "a<b>",                   // markup
        "tab\there",              // control character
        "zero\xE2\x80\x8Bwidth",  // U+200B ZERO WIDTH SPACE
        "fill\xE3\x85\xA4"
        "er",  // U+3164 HANGUL FILLER, a letter that draws nothing
        "rtl\xE2\x80\xAE"
        "x",  // U+202E RIGHT-TO-LEFT OVERRIDE
        "\xCC\x88"
        "a",  // a mark with no letter before it
        "bad\xFF"
        "utf8",
        "emoji\xF0\x9F\x98\x80",
    };
    for (const char* given : refused) {
        std::string reason;
        EXPECT_FALSE(normalisePlayerName(given, reason)) << given;
        EXPECT_FALSE(reason.empty()) << given;
    }
}

TEST(Secrets, TokensAreRandomAndHashesStable) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string token = randomHex(32);
        EXPECT_EQ(token.size(), 64u);
        EXPECT_TRUE(seen.insert(token).second);
    }
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(sameSecret("abcd", "abcd"));
    EXPECT_FALSE(sameSecret("abcd", "abce"));
    EXPECT_FALSE(sameSecret("abcd", "abc"));
}

}  // namespace
}  // namespace tvk::board
