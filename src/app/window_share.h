#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/options.h"
#include "platform/services/log.h"
#include "platform/services/share_service.h"
#include "platform/ui/draw_list.h"

namespace tvk {

// How a windowed session shares, where this kind of build can: into a picture file with the
// text on the clipboard on the desktop, through the browser's share sheet in the browser.
// Either takes the frame the window has just drawn.
struct WindowShare {
    std::unique_ptr<ShareService> service;
    std::function<bool()> wantsFrame;                  // a share waits for a drawn frame
    std::function<void(const PixelImage&)> takeFrame;  // the frame, as shown
};

// Shows what a share saved, where the share leaves a picture file of ours (the desktop).
using ShowSharePanel = std::function<void(const ShareResult&, std::shared_ptr<const PixelImage>,
                                          const std::string& text)>;

// A service that takes frames (`wantsFrame`, `takeFrame`) wired as the window's share.
template <class Service>
WindowShare windowShareOf(std::unique_ptr<Service> share) {
    Service* s = share.get();
    WindowShare w;
    w.service = std::move(share);
    w.wantsFrame = [s] { return s->wantsFrame(); };
    w.takeFrame = [s](const PixelImage& frame) { s->takeFrame(frame); };
    return w;
}

// The frame functions reach the service through a pointer: keep it alive as long as them.
WindowShare makeWindowShare(const Options& options, Log& log, ShowSharePanel showPanel = {});

}  // namespace tvk
