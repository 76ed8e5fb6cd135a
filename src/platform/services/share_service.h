#pragma once

#include <functional>
#include <string>

#include "platform/engine/frame_polled.h"

namespace tvk {

// Where a share left its picture, or why it could not.
struct ShareResult {
    bool ok = false;
    std::string file;   // the picture written, when ok
    std::string error;  // when not ok
};
using ShareCallback = std::function<void(const ShareResult&)>;

// Shares a capture of the screen as shown with a text. The result comes back once, on the
// main thread, in a later frame than the call.
class ShareService : public FramePolled {
  public:
    virtual ~ShareService() = default;
    virtual void share(const std::string& text, ShareCallback done) = 0;
    // True: the next frame drawn is kept as the picture of the shares that follow, instead of
    // the frame shown when each is asked for (a moment worth sharing, before a screen comes
    // over it). False forgets a kept frame. Where no frames are drawn it changes nothing.
    virtual void holdNextFrame(bool hold) { (void)hold; }
};

}  // namespace tvk
