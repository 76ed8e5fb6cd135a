#include "app/window_share.h"
#include "platform/services/page_share.h"

namespace tvk {

// The browser's share sheet shows what it shares; no panel of ours.
WindowShare makeWindowShare(const Options&, Log& log, ShowSharePanel) {
    auto share = std::make_unique<PageShare>(log);
    PageShare* s = share.get();
    WindowShare w;
    w.service = std::move(share);
    w.wantsFrame = [s] { return s->wantsFrame(); };
    w.takeFrame = [s](const PixelImage& frame) { s->takeFrame(frame); };
    return w;
}

}  // namespace tvk
