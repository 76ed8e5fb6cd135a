/*
 * Holds the tables from gameTextTables() to rules that a translation can break without a compile
 * error: equal key sets, no empty or malformed text, spacing and punctuation by language, and a
 * name that stays untranslated. English is the reference, since its keys, its trailing spaces and
 * its uses of the name decide what the other tables are checked for. decodeUtf8 turns bytes into
 * code points, so that the checks compare characters. The last test loads the tables into a
 * Localization and shows that loading again leaves later changes in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/language_choice.h"
#include "platform/core/localization.h"
#include "scene/texts.h"

namespace tvk {
namespace {

constexpr char32_t kNarrowNoBreakSpace = 0x202F;
constexpr char32_t kNoBreakSpace = 0x00A0;
constexpr char32_t kFullWidthColon = 0xFF1A;

// Code points of `s`, or nothing when it is not well-formed UTF-8 (stray or missing
// continuation bytes, overlong forms, surrogates, values past U+10FFFF).
std::optional<std::u32string> decodeUtf8(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        auto lead = static_cast<unsigned char>(s[i]);
        int extra = lead < 0x80                   ? 0
                    : lead >= 0xC2 && lead < 0xE0 ? 1
                    : lead >= 0xE0 && lead < 0xF0 ? 2
                    : lead >= 0xF0 && lead < 0xF5 ? 3
                                                  : -1;
        // The bytes left, lead included, must outnumber `extra`, or the loop below would read past
        // the end. 0xC0 and 0xC1 count as bad leads because they could only start overlong forms.
        if (extra < 0 || s.size() - i <= static_cast<size_t>(extra)) return std::nullopt;
        // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for one, two or three
        // extra bytes. For C3 A9 that is 0x03, then 0x03 << 6 | 0x29 gives U+00E9.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (c & 0x3F);
        }
        constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // Overlong forms show only in the decoded value: E0 80 AF gives 0x2F, below the 0x800 that
        // three bytes are for.
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::u32string codePoints(std::string_view s) {
    // Malformed and empty input both come back empty. A caller that reads front() or back() has to
    // check for that first.
    std::optional<std::u32string> decoded = decodeUtf8(s);
    return decoded ? *decoded : std::u32string();
}

const GameTextTable& tableOf(std::string_view language) {
    for (const GameTextTable& table : gameTextTables()) {
        if (table.language == language) return table;
    }
    // Reached only when no table matches; the exception fails the running test.
    throw std::runtime_error("no table for " + std::string(language));
}

std::map<std::string_view, std::string_view> asMap(const GameTextTable& table) {
    std::map<std::string_view, std::string_view> map;
    // emplace keeps the first of two equal keys and drops the second, so a map smaller than its
    // table reveals a repeated key.
    for (const GameText& entry : table.texts)
        map.emplace(entry.key, entry.text);
    return map;
}

// The languages the player can choose and the translators' files are the same set: a
// language added to one and not the other fails here.
TEST(GameTexts, EveryInterfaceLanguageHasTheEnglishKeysAndNoEmptyText) {
    const std::span<const std::string_view> choices = interfaceLanguages();
    const std::set<std::string_view> expected(choices.begin(), choices.end());
    std::set<std::string_view> languages;
    for (const GameTextTable& table : gameTextTables())
        EXPECT_TRUE(languages.insert(table.language).second) << "twice: " << table.language;
    EXPECT_EQ(languages, expected);
    ASSERT_EQ(gameTextTables().front().language, "English");

    std::set<std::string_view> englishKeys;
    for (const auto& [key, text] : asMap(tableOf("English")))
        englishKeys.insert(key);
    for (std::string_view key : englishKeys) {
        EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
        })) << key;
    }
    // Spelled out because the comparison between languages would still pass if a key vanished from
    // all the tables at once.
    for (const char* key : {"menu.title", "menu.best", "menu.games", "menu.play", "menu.hint",
                            "gameover.title", "gameover.score", "gameover.best", "gameover.play",
                            "popup.smash2", "popup.smash3", "popup.smash4"})
        EXPECT_TRUE(englishKeys.count(key)) << key;

    for (const GameTextTable& table : gameTextTables()) {
        std::map<std::string_view, std::string_view> map = asMap(table);
        // A key written twice would silently lose one of its texts.
        EXPECT_EQ(map.size(), table.texts.size()) << table.language << " repeats a key";
        std::set<std::string_view> keys;
        for (const auto& [key, text] : map) {
            keys.insert(key);
            EXPECT_FALSE(text.empty()) << table.language << " " << key;
        }
        // Whole sets are compared, so a key too many fails as well as a missing one.
        EXPECT_EQ(keys, englishKeys) << table.language;
    }
}

TEST(GameTexts, CaptionsInFrontOfNumbersKeepTheirSpacing) {
    const auto english = asMap(tableOf("English"));
    // Counted because the English text alone marks a caption: if English lost its trailing space,
    // the key would be checked as an ordinary label, and only the total would show it.
    int captions = 0;
    for (const GameTextTable& table : gameTextTables()) {
        // Chinese and Japanese end such captions in a full-width colon, whose glyph carries
        // its own spacing; every other language keeps the plain space.
        const bool fullWidth = table.language == "Chinese" || table.language == "Japanese";
        for (const auto& [key, text] : asMap(table)) {
            const bool caption = english.at(key).ends_with(' ');
            std::u32string cps = codePoints(text);
            // Stops the test before back() and front() are called on an empty string, which
            // malformed UTF-8 would also produce.
            ASSERT_FALSE(cps.empty()) << table.language << " " << key;
            if (caption) {
                ++captions;
                char32_t wanted = fullWidth ? kFullWidthColon : U' ';
                EXPECT_EQ(cps.back(), wanted) << table.language << " " << key;
            } else {
                // A stray trailing space pushes a centred label off centre.
                EXPECT_NE(cps.back(), U' ') << table.language << " " << key;
            }
            EXPECT_NE(cps.front(), U' ') << table.language << " " << key;
        }
    }
    // "menu.best" and "menu.games" in every language
    EXPECT_EQ(captions, 2 * int(gameTextTables().size()));
}

TEST(GameTexts, EveryTextIsWellFormedComposedUtf8) {
    // The checker itself must see the faults it is there for.
    for (std::string_view bad :
         {"\xC3", "\xE2\x80", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xFF"})
        EXPECT_FALSE(decodeUtf8(bad)) << "accepted a malformed sequence";
    // Sequences of two, three and four bytes in a row, so the advance by extra + 1 is tested along
    // with the values.
    EXPECT_EQ(decodeUtf8("\xC3\xA9\xE2\x80\xAF\xF0\x9F\x94\xA5"), U"\u00E9\u202F\U0001F525");

    for (const GameTextTable& table : gameTextTables()) {
        for (const GameText& entry : table.texts) {
            std::optional<std::u32string> cps = decodeUtf8(entry.text);
            ASSERT_TRUE(cps) << table.language << " " << entry.key;
            for (char32_t cp : *cps) {
                // Line breaks and tabs lie below 0x20 too, so no text may contain one.
                EXPECT_GE(cp, 0x20u) << table.language << " " << entry.key << ": control";
                // Letters must be precomposed (Vietnamese above all): a separate combining
                // mark is drawn apart from its letter by fonts without mark placement.
                EXPECT_FALSE(cp >= 0x0300 && cp <= 0x036F)
                    << table.language << " " << entry.key << ": combining mark";
                // U+FFFD is what converters leave in place of bytes they could not read. It is
                // valid UTF-8 itself, so decoding lets it through.
                EXPECT_NE(cp, 0xFFFDu) << table.language << " " << entry.key;
            }
        }
    }
}

TEST(GameTexts, PunctuationOfEachLanguageAndTheUntranslatedName) {
    for (const GameText& entry : tableOf("French").texts) {
        std::u32string cps = codePoints(entry.text);
        for (size_t i = 0; i < cps.size(); ++i) {
            if (cps[i] != U'!' && cps[i] != U'?') continue;
            // A mark in first place has nothing before it, and i - 1 would wrap around.
            ASSERT_GT(i, 0u) << entry.key;
            // Only the direct neighbour counts, so the second mark of "?!" would need a no-break
            // space of its own.
            EXPECT_TRUE(cps[i - 1] == kNarrowNoBreakSpace || cps[i - 1] == kNoBreakSpace)
                << "French " << entry.key << ": no no-break space before " << char(cps[i]);
        }
    }
    for (const GameText& entry : tableOf("Spanish").texts) {
        std::u32string cps = codePoints(entry.text);
        auto count = [&](char32_t c) { return std::count(cps.begin(), cps.end(), c); };
        // Compares counts within one text, not positions: "¡Hola!" has one of each.
        EXPECT_EQ(count(U'!'), count(U'¡')) << "Spanish " << entry.key;
        EXPECT_EQ(count(U'?'), count(U'¿')) << "Spanish " << entry.key;
    }
    for (const auto& [key, english] : asMap(tableOf("English"))) {
        for (std::string_view name : {"Tavrik", "TAVRIK"}) {
            // The search is case-sensitive, so a text with "TAVRIK" in English needs the capitals
            // in every language.
            if (english.find(name) == std::string_view::npos) continue;
            for (const GameTextTable& table : gameTextTables())
                EXPECT_NE(asMap(table).at(key).find(name), std::string_view::npos)
                    << table.language << " " << key << " lost the name " << name;
        }
    }
}

TEST(GameTexts, LoadingFillsEveryLanguageOnceAndChineseIsTranslated) {
    Localization localization;
    loadGameTexts(localization);
    for (const GameTextTable& table : gameTextTables()) {
        ASSERT_TRUE(localization.hasLanguage(table.language)) << table.language;
        localization.setLanguage(table.language);
        for (const GameText& entry : table.texts)
            EXPECT_EQ(localization.text(entry.key), entry.text) << table.language;
    }

    const auto english = asMap(tableOf("English"));
    localization.setLanguage("Chinese");
    // A sample of keys whose Chinese text must differ from the English, which catches English left
    // standing in the Chinese table.
    for (const char* key : {"menu.play", "menu.best", "gameover.title", "popup.smash2",
                            "tutorial.ground", "rate.title", "share.message"})
        EXPECT_NE(localization.text(key), english.at(key)) << key;

    // A later scene load calls it again: texts changed since (here one Chinese label) stay.
    localization.addTable("Chinese", {{"menu.play", "开始"}});
    // Copies the texts into owned strings, so `before` cannot change along with the localization.
    // It leaves the last table's language selected.
    auto snapshot = [&] {
        std::map<std::pair<std::string, std::string>, std::string> all;
        for (const GameTextTable& table : gameTextTables()) {
            localization.setLanguage(table.language);
            for (const GameText& entry : table.texts)
                all[{std::string(table.language), std::string(entry.key)}] =
                    std::string(localization.text(entry.key));
        }
        return all;
    };
    const auto before = snapshot();
    loadGameTexts(localization);
    EXPECT_EQ(snapshot(), before);
    // Needed because snapshot() switched languages. The check below also proves that the changed
    // label was really in place, which two equal snapshots alone would not.
    localization.setLanguage("Chinese");
    EXPECT_EQ(localization.text("menu.play"), "开始");
}

}  // namespace
}  // namespace tvk
