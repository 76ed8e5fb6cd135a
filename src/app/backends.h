#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/app_identity.h"
#include "app/options.h"
#include "app/runtime.h"
#include "platform/services/card_dialogs.h"
#include "platform/services/haptics.h"
#include "platform/services/share_service.h"
#include "platform/ui/draw_list.h"

namespace tvk {

// Every backend of a session, made as the options say by the file of this kind of build:
// `backends_desktop.cpp` or `backends_browser.cpp`. The rest of src/app/ takes them from
// here. What is the same on every build (the headless set, the window's ads, video and
// cards) those files take from `backends.cpp`.

// The saved-data file a launch plays on: --prefs's; none headless (the store is in memory);
// else the player's own, where this build keeps it in a file (the browser keeps it in the
// page's storage: no file).
std::string prefsFile(const Options& options, const AppIdentity& app);

// The runtime's own services: the log, the random numbers drawn from `seed`, the clock.
void makeRuntimeServices(Runtime& rt, const Options& options, const AppIdentity& app,
                         uint64_t seed);

// The saved data on `file` (from prefsFile) and the outside services of a launch: ads and
// video, the address opener and HTTP; headless also the dialogs and, where a folder is named,
// the share (a window brings its own: makeWindowServices). False when the file is no store
// to play on, with `refusal` saying why; the runtime's services are made already.
bool makeSessionServices(Runtime& rt, const Options& options, const AppIdentity& app,
                         const std::string& file, uint64_t seed, std::string* refusal);

// Shows what a share saved, where the share leaves a picture file of ours (the desktop).
using ShowSharePanel = std::function<void(const ShareResult&, std::shared_ptr<const PixelImage>,
                                          const std::string& text)>;

// The services a window brings. How it shares, where this kind of build can: into a picture
// file with the text on the clipboard on the desktop, through the browser's share sheet in
// the browser; either takes the frame the window has just drawn. Its dialogs are cards of
// the game's own UI layer.
struct WindowServices {
    std::unique_ptr<ShareService> share;
    std::function<bool()> wantsFrame;                  // a share waits for a drawn frame
    std::function<void(const PixelImage&)> takeFrame;  // the frame, as shown
    std::unique_ptr<CardDialogs> dialogs;
    std::unique_ptr<Haptics> haptics;  // the phone's motor, a gamepad's rumble
};

// The frame functions reach the share through a pointer: keep it alive as long as them.
WindowServices makeWindowServices(Runtime& rt, const Options& options, const AppIdentity& app,
                                  ShowSharePanel showPanel = {});

// The same on every kind of build (backends.cpp).

// Headless runs open nothing and reach no network: they are for tests and the bot. Their ads
// and video are simulated, their dialogs answer as the options or the seed say.
void makeHeadlessServices(Runtime& rt, const Options& options, const AppIdentity& app,
                          uint64_t seed);
// What a session has the same on every kind of build: headless, every outside service (and
// true, the session is complete); in a window, the house's ads and video, loading a moment
// as a network does (and false: the build adds its own opener and HTTP client).
bool makeSharedSessionServices(Runtime& rt, const Options& options, const AppIdentity& app,
                               uint64_t seed);
// The window's dialogs: cards in the interface language.
std::unique_ptr<CardDialogs> makeCardDialogs(Runtime& rt);

// A share service that takes frames (`wantsFrame`, `takeFrame`) wired as the window's share.
template <class Service>
void setWindowShare(WindowServices& w, std::unique_ptr<Service> share) {
    Service* s = share.get();
    w.share = std::move(share);
    w.wantsFrame = [s] { return s->wantsFrame(); };
    w.takeFrame = [s](const PixelImage& frame) { s->takeFrame(frame); };
}

}  // namespace tvk
