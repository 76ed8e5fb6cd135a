/*
 * Opens the SQLite store at the default path and names that same path as its file.
 */
#include "app/player_prefs.h"
#include "platform/prefs/sqlite_prefs_store.h"

namespace tvk {

std::unique_ptr<PrefsStore> openPlayerPrefs(Log& log) {
    return SqlitePrefsStore::open(defaultPrefsPath(), log);
}

std::string playerPrefsFile() {
    return defaultPrefsPath();
}

}  // namespace tvk
