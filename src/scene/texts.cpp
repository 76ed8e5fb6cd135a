#include "scene/texts.h"

#include <array>
#include <string>
#include <unordered_map>

#include "platform/core/localization.h"

namespace tvk {

namespace {

// The tables: made at build time from the translators' files in po/ (English from the
// template, po/tavrik.pot; one file per other language), whose comments give the conventions.
#include "scene/game_text_tables.inc"

}  // namespace

std::string translatedText(const Localization& localization, std::string_view english) {
    for (const GameText& t : kTables.front().texts) {
        if (t.text == english) return std::string(localization.text(t.key));
    }
    return std::string(english);
}

std::span<const GameTextTable> gameTextTables() {
    return kTables;
}

void loadGameTexts(Localization& localization) {
    if (localization.hasLanguage(Localization::kFallbackLanguage)) return;
    for (const GameTextTable& table : kTables) {
        std::unordered_map<std::string, std::string> entries;
        entries.reserve(table.texts.size());
        for (const GameText& entry : table.texts)
            entries.emplace(std::string(entry.key), std::string(entry.text));
        localization.addTable(std::string(table.language), std::move(entries));
    }
}

}  // namespace tvk
