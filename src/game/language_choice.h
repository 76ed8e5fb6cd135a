#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tvk {

class Engine;

// The interface language for a device language name; English for any we do not carry.
std::string interfaceLanguageFor(std::string_view deviceLanguage);

// Whether the name is one of the device languages that has its own translation ("English",
// "ChineseSimplified", ...): what a --language override may name.
bool isKnownDeviceLanguage(std::string_view name);

// The translations the game carries, in the order of the table: the eleven names.
std::span<const std::string_view> interfaceLanguages();

// The language name the game goes by: the player's saved choice (one of the eleven), else the
// device's.
std::string chosenLanguageName(Engine& engine);

// Each interface language's name in that language ("Deutsch", "日本語", ...), as the settings
// list them; empty for a name that is not one of the eleven.
std::string_view nativeLanguageName(std::string_view interfaceLanguage);

// Reads the saved choice or the device language, logs and sets the interface language, as
// every scene load does.
void chooseInterfaceLanguage(Engine& engine);

}  // namespace tvk
