#include "app/player_prefs.h"
#include "platform/prefs/local_storage_prefs_store.h"

namespace tvk {

// localStorage rather than SQLite on the browser's file storage: its writes are synchronous,
// so a value is kept once the call returns, where a file store is only saved by an
// asynchronous sync that a reload or a closed tab can cut short.
std::unique_ptr<PrefsStore> openPlayerPrefs(Log& log) {
    return LocalStoragePrefsStore::open(log);
}

std::string playerPrefsFile() {
    return {};
}

}  // namespace tvk
