#include "app/backends.h"
#include "platform/core/clock.h"
#include "platform/core/random.h"
#include "platform/core/stderr_log.h"
#include "platform/prefs/local_storage_prefs_store.h"
#include "platform/prefs/memory_prefs_store.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "platform/services/fetch_http_client.h"
#include "platform/services/page_share.h"
#include "platform/services/page_url_opener.h"
#include "platform/services/page_vibration.h"

namespace tvk {

// The player's own saved data is in the page's storage, no file of ours.
std::string prefsFile(const Options& options, const AppIdentity&) {
    if (options.prefsPath) return *options.prefsPath;
    return {};
}

void makeRuntimeServices(Runtime& rt, const Options& options, const AppIdentity& app,
                         uint64_t seed) {
    rt.log = std::make_unique<StderrLog>(app.name, options.verbosity);
    rt.random = std::make_unique<SeededRandom>(seed);
    rt.clock = std::make_unique<SystemClock>();
}

bool makeSessionServices(Runtime& rt, const Options& options, const AppIdentity& app,
                         const std::string& file, uint64_t seed, std::string* refusal) {
    if (!file.empty()) {
        rt.prefs = SqlitePrefsStore::open(file, *rt.log, refusal);
        if (!rt.prefs) return false;
    } else if (options.headless) {
        rt.prefs = std::make_unique<MemoryPrefsStore>();
    } else {
        // localStorage rather than SQLite on the browser's file storage: its writes are
        // synchronous, so a value is kept once the call returns, where a file store is only
        // saved by an asynchronous sync that a reload or a closed tab can cut short.
        rt.prefs = LocalStoragePrefsStore::open(*rt.log, app.name + ".");
    }
    if (makeSharedSessionServices(rt, options, app, seed)) return true;
    // Addresses open in a new tab; requests go through the page's fetch.
    rt.urlOpener = std::make_unique<PageUrlOpener>(*rt.log);
    rt.http = std::make_unique<FetchHttpClient>();
    return true;
}

// The browser's share sheet shows what it shares; no panel of ours.
WindowServices makeWindowServices(Runtime& rt, const Options&, const AppIdentity& app,
                                  ShowSharePanel) {
    WindowServices w;
    setWindowShare(w, std::make_unique<PageShare>(*rt.log, app.filePrefix));
    w.dialogs = makeCardDialogs(rt);
    w.haptics = std::make_unique<PageVibration>();
    return w;
}

}  // namespace tvk
