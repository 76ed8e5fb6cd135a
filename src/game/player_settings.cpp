/*
 * Reads and writes the player's settings straight through the PrefsStore it is given, keeping no
 * copy, so a getter asks the store each time. Switches go through flag and setFlag as integers;
 * the language and the name are passed on as text, unchecked by their setters.
 */
#include "game/player_settings.h"

#include "game/player_name.h"
#include "platform/prefs/prefs_store.h"

namespace tvk::player_settings {
namespace {

bool flag(const PrefsStore& prefs, std::string_view key, bool def) {
    // The default counts only when the key is missing; a stored 0 stays off even where the default
    // is on.
    return prefs.getInt(key, def ? 1 : 0) != 0;
}

void setFlag(PrefsStore& prefs, std::string_view key, bool on) {
    prefs.setInt(key, on ? 1 : 0);
}

}  // namespace

bool sound(const PrefsStore& prefs) {
    return flag(prefs, kSoundKey, true);
}
void setSound(PrefsStore& prefs, bool on) {
    setFlag(prefs, kSoundKey, on);
}
bool music(const PrefsStore& prefs) {
    return flag(prefs, kMusicKey, true);
}
void setMusic(PrefsStore& prefs, bool on) {
    setFlag(prefs, kMusicKey, on);
}
bool vibration(const PrefsStore& prefs) {
    return flag(prefs, kVibrationKey, true);
}
void setVibration(PrefsStore& prefs, bool on) {
    setFlag(prefs, kVibrationKey, on);
}
bool reducedMotion(const PrefsStore& prefs) {
    return flag(prefs, kReducedMotionKey, false);
}
void setReducedMotion(PrefsStore& prefs, bool on) {
    setFlag(prefs, kReducedMotionKey, on);
}
std::string language(const PrefsStore& prefs) {
    return prefs.getString(kLanguageKey);
}
void setLanguage(PrefsStore& prefs, std::string_view deviceLanguageName) {
    prefs.setString(kLanguageKey, deviceLanguageName);
}
std::string playerName(const PrefsStore& prefs) {
    return prefs.getString(kPlayerNameKey);
}
void setPlayerName(PrefsStore& prefs, std::string_view name) {
    prefs.setString(kPlayerNameKey, name);
}
std::string ensurePlayerName(PrefsStore& prefs, Random& random) {
    std::string name = playerName(prefs);
    // Checked on reading, because setPlayerName stores whatever it is given. A generated name
    // always fits: the longest words give 6 + 6 letters plus 2 digits, 14 of 16 characters.
    if (player_name::valid(name)) return name;
    name = player_name::generate(random);
    setPlayerName(prefs, name);
    return name;
}

}  // namespace tvk::player_settings
