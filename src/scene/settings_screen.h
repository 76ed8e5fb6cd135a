#pragma once

namespace tvk {

class Engine;
class SettingsGUI;

// The settings card, inactive until the main menu or the pause screen opens it.
SettingsGUI* buildSettingsScreen(Engine& engine);

}  // namespace tvk
