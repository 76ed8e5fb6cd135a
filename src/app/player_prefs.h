#pragma once

#include <memory>
#include <string>

#include "platform/prefs/prefs_store.h"
#include "platform/services/log.h"

namespace tvk {

// The player's own saved data where this kind of build keeps it: an SQLite file in the
// user's data folder on the desktop, the page's localStorage in the browser.
std::unique_ptr<PrefsStore> openPlayerPrefs(Log& log);

// The file that store lives in, for the one-launch lock beside it; empty where it is not a
// file (the browser's storage).
std::string playerPrefsFile();

}  // namespace tvk
