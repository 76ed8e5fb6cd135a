#pragma once

#include <functional>
#include <string_view>

#include "platform/engine/frame_polled.h"

namespace tvk {

// How one showing of a rewarded video ended.
enum class VideoOutcome : int { Failed = 0, Skipped = 1, Finished = 2 };

const char* videoOutcomeName(VideoOutcome outcome);

// The rewarded-video client: it loads a video for each placement it is asked about, on
// its own side, and shows one on request. The outcome comes once per showing, on the main
// thread, in a later frame, after the video has closed. With none provided in the engine's
// services a video is never ready.
class VideoClient : public FramePolled {
  public:
    virtual ~VideoClient() = default;

    // Whether a video has loaded for `placement`. Asking about a placement for the first
    // time starts its load.
    virtual bool isReady(std::string_view placement) = 0;
    // Shows the ready video of `placement`; `done` receives the outcome. Without a ready
    // video nothing is shown and `done` is never called.
    virtual void show(std::string_view placement, std::function<void(VideoOutcome)> done) = 0;
};

}  // namespace tvk
