/*
 * Turns the language name the player saved, or else the device's, into one of the translations and
 * hands it to Localization. chooseInterfaceLanguage drives this: chosenLanguageName picks the
 * name, then interfaceLanguageFor maps it through kLanguages. The other two tables serve lookups
 * by interface language and are paired by index, so a new translation needs an entry in all three.
 */
#include "game/language_choice.h"

#include <array>
#include <utility>

#include "game/player_settings.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"

namespace tvk {

namespace {
// Device language name -> the translation it gets; searched from the top.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kLanguages{{
    {"English", "English"},
    {"German", "German"},
    {"Spanish", "Spanish"},
    {"French", "French"},
    {"Italian", "Italian"},
    {"Japanese", "Japanese"},
    {"Portuguese", "Portuguese"},
    {"Russian", "Russian"},
    {"Turkish", "Turkish"},
    {"Vietnamese", "Vietnamese"},
    {"ChineseSimplified", "Chinese"},
    {"ChineseTraditional", "Chinese"},
    {"Chinese", "Chinese"},
}};

constexpr std::array<std::string_view, 11> kInterfaceLanguages{
    "English",    "German",  "Spanish", "French",     "Italian", "Japanese",
    "Portuguese", "Russian", "Turkish", "Vietnamese", "Chinese",
};

// In the order of kInterfaceLanguages.
constexpr std::array<std::string_view, 11> kNativeNames{
    "English",          "Deutsch",
    "Espa\u00f1ol",     "Fran\u00e7ais",
    "Italiano",         "\u65e5\u672c\u8a9e",
    "Portugu\u00eas",   "\u0420\u0443\u0441\u0441\u043a\u0438\u0439",
    "T\u00fcrk\u00e7e", "Ti\u1ebfng Vi\u1ec7t",
    "\u4e2d\u6587",
};
}  // namespace

bool isKnownDeviceLanguage(std::string_view name) {
    for (const auto& entry : kLanguages) {
        if (entry.first == name) return true;
    }
    return false;
}

std::span<const std::string_view> interfaceLanguages() {
    // The span views a constant with static storage, so callers may keep it.
    return kInterfaceLanguages;
}

std::string interfaceLanguageFor(std::string_view deviceLanguage) {
    for (const auto& [device, language] : kLanguages) {
        if (device == deviceLanguage) return std::string(language);
    }
    return std::string(Localization::kFallbackLanguage);
}

std::string_view nativeLanguageName(std::string_view interfaceLanguage) {
    for (size_t i = 0; i < kInterfaceLanguages.size(); ++i) {
        // The index found in one table is used in the other: "German" is at 1, which gives
        // "Deutsch".
        if (kInterfaceLanguages[i] == interfaceLanguage) return kNativeNames[i];
    }
    return {};
}

// A saved name the game no longer carries counts as no choice.
std::string chosenLanguageName(Engine& engine) {
    if (const PrefsStore* prefs = engine.services().prefs) {
        std::string saved = player_settings::language(*prefs);
        // With nothing saved the name matches no row and the device's is used. A saved "Chinese"
        // passes through the table's last row.
        if (isKnownDeviceLanguage(saved)) return saved;
    }
    // This may be a name outside the table, so it has to go through interfaceLanguageFor before it
    // can serve as a translation's name.
    return engine.services().deviceLanguage;
}

void chooseInterfaceLanguage(Engine& engine) {
    std::string language = interfaceLanguageFor(chosenLanguageName(engine));
    engine.log().debug(language);
    if (Localization* loc = engine.services().localization) loc->setLanguage(language);
    engine.log().debug("random value");
}

}  // namespace tvk
