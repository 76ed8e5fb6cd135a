#include <SDL.h>

#include "app/backends.h"
#include "platform/core/clock.h"
#include "platform/core/random.h"
#include "platform/core/stderr_log.h"
#include "platform/prefs/memory_prefs_store.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "platform/render/screenshot.h"
#include "platform/services/curl_http_client.h"
#include "platform/services/gamepad_rumble.h"
#include "platform/services/picture_share.h"
#include "platform/services/spawn_url_opener.h"

namespace tvk {

// Headless sessions are for tests and the bot: unless a file is named, nothing they do
// touches the player's saved data.
std::string prefsFile(const Options& options, const AppIdentity& app) {
    if (options.prefsPath) return *options.prefsPath;
    if (options.headless) return {};
    return defaultPrefsPath(app.name);
}

void makeRuntimeServices(Runtime& rt, const Options& options, const AppIdentity& app,
                         uint64_t seed) {
    rt.log = std::make_unique<StderrLog>(app.name, options.verbosity);
    rt.random = std::make_unique<SeededRandom>(seed);
    rt.clock = std::make_unique<SystemClock>();
}

bool makeSessionServices(Runtime& rt, const Options& options, const AppIdentity& app,
                         const std::string& file, uint64_t seed, std::string* refusal) {
    if (file.empty()) {
        rt.prefs = std::make_unique<MemoryPrefsStore>();  // headless without --prefs
    } else {
        rt.prefs = SqlitePrefsStore::open(file, *rt.log, refusal);
        if (!rt.prefs) return false;
    }
    if (makeSharedSessionServices(rt, options, app, seed)) {
        // Headless reaches the network only for the online board it was pointed at.
        if (!options.boardUrl.empty()) rt.http = std::make_unique<CurlHttpClient>();
        return true;
    }
    // Addresses open in the desktop's opener; requests go over libcurl.
    rt.urlOpener = std::make_unique<SpawnUrlOpener>(*rt.log);
    rt.http = std::make_unique<CurlHttpClient>();
    return true;
}

WindowServices makeWindowServices(Runtime& rt, const Options& options, const AppIdentity& app,
                                  ShowSharePanel showPanel) {
    WindowServices w;
    PictureShare::Config config;
    config.folder = options.shareFolder ? std::filesystem::path(*options.shareFolder)
                                        : picturesFolder() / app.title;
    config.filePrefix = app.filePrefix;
    config.framesFromWindow = true;
    config.toClipboard = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
    config.showPanel = std::move(showPanel);
    setWindowShare(w, std::make_unique<PictureShare>(config));
    w.dialogs = makeCardDialogs(rt);
    w.haptics = std::make_unique<GamepadRumble>();
    return w;
}

}  // namespace tvk
