#include "game/language_choice.h"

#include <array>
#include <utility>

#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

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
}  // namespace

bool isKnownDeviceLanguage(std::string_view name) {
    for (const auto& entry : kLanguages) {
        if (entry.first == name) return true;
    }
    return false;
}

std::span<const std::string_view> interfaceLanguages() {
    return kInterfaceLanguages;
}

std::string interfaceLanguageFor(std::string_view deviceLanguage) {
    for (const auto& [device, language] : kLanguages) {
        if (device == deviceLanguage) return std::string(language);
    }
    return std::string(Localization::kFallbackLanguage);
}

void chooseInterfaceLanguage(Engine& engine) {
    std::string language = interfaceLanguageFor(engine.services().deviceLanguage);
    engine.log().debug(language);
    if (Localization* loc = engine.services().localization) loc->setLanguage(language);
    engine.log().debug("random value");
}

}  // namespace tvk
