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

// Reads the device language, logs and sets the interface language, as every scene load does.
void chooseInterfaceLanguage(Engine& engine);

}  // namespace tvk
