#pragma once

#include <string>
#include <string_view>

namespace tvk {

class Engine;

// The interface language for a device language name; English for any we do not carry.
std::string interfaceLanguageFor(std::string_view deviceLanguage);

// Reads the device language, logs and sets the interface language, as every scene load does.
void chooseInterfaceLanguage(Engine& engine);

}  // namespace tvk
