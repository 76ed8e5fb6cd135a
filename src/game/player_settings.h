#pragma once

#include <string>
#include <string_view>

namespace tvk {

class PrefsStore;
class Random;

// The player's own settings, saved beside the game's other keys. Each reads its default
// when the key was never written, so a store from before these settings plays as it did.
namespace player_settings {

inline constexpr std::string_view kSoundKey = "settings.sound";
inline constexpr std::string_view kMusicKey = "settings.music";
inline constexpr std::string_view kVibrationKey = "settings.vibration";
inline constexpr std::string_view kReducedMotionKey = "settings.reducedMotion";
// A device language name ("English", "ChineseSimplified", ...), or empty: the device's.
inline constexpr std::string_view kLanguageKey = "settings.language";
inline constexpr std::string_view kPlayerNameKey = "settings.playerName";

bool sound(const PrefsStore& prefs);  // on by default
void setSound(PrefsStore& prefs, bool on);
bool music(const PrefsStore& prefs);  // on by default
void setMusic(PrefsStore& prefs, bool on);
bool vibration(const PrefsStore& prefs);  // on by default
void setVibration(PrefsStore& prefs, bool on);
bool reducedMotion(const PrefsStore& prefs);  // off by default
void setReducedMotion(PrefsStore& prefs, bool on);
std::string language(const PrefsStore& prefs);  // empty by default: the device's
void setLanguage(PrefsStore& prefs, std::string_view deviceLanguageName);
std::string playerName(const PrefsStore& prefs);  // empty until one is set
void setPlayerName(PrefsStore& prefs, std::string_view name);
// The saved name; when there is none (or it is not a valid name), one drawn from `random`
// (see player_name::generate), saved first.
std::string ensurePlayerName(PrefsStore& prefs, Random& random);

}  // namespace player_settings
}  // namespace tvk
