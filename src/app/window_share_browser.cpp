#include "app/window_share.h"
#include "platform/services/page_share.h"

namespace tvk {

// The browser's share sheet shows what it shares; no panel of ours.
WindowShare makeWindowShare(const Options&, Log& log, ShowSharePanel) {
    return windowShareOf(std::make_unique<PageShare>(log, "tavrik"));
}

}  // namespace tvk
