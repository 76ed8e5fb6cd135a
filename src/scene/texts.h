#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tvk {

class Localization;

struct GameText {
    std::string_view key;
    std::string_view text;
};

// One interface language's texts, stored under the language's name ("English", "Chinese", ...).
struct GameTextTable {
    std::string_view language;
    std::span<const GameText> texts;
};

// Every table the game ships, English first; all of them have the same keys.
std::span<const GameTextTable> gameTextTables();

// Adds the tables to `localization`. Called at every scene load: once an English table is
// there it returns at once, so texts set later (by the scene, say) are kept.
void loadGameTexts(Localization& localization);

// A text given in English (as the dialogs are given theirs) in the current language: the
// current table's text for the key whose English text it is; the text itself when no table
// holds it.
std::string translatedText(const Localization& localization, std::string_view english);

}  // namespace tvk
