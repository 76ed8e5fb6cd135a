#include "replay/run_recorder.h"

#include "platform/core/clock.h"
#include "platform/prefs/prefs_store.h"
#include "replay/bits.h"
#include "shop/shop_handler.h"
#include "ui/main_menu_gui.h"

namespace tvk {

namespace {
// Spans kept ready, so that a run's changes seldom need more room: a five-minute run has a
// few thousand.
constexpr size_t kReservedSpans = 8192;
}  // namespace

RunRecorder::RunRecorder(Engine& engine, RunStreams& streams)
    : engine_(engine), streams_(streams), watch_(engine) {
    replay_.spans.reserve(kReservedSpans);
}

void RunRecorder::beginLoad() {
    load_ = streams_.runsBegun();
    live_ = true;
    frame_ = 0;
    watch_.reset();
    std::vector<ReplaySpan> spans = std::move(replay_.spans);
    spans.clear();
    if (spans.capacity() < kReservedSpans) spans.reserve(kReservedSpans);
    replay_ = Replay{};
    replay_.spans = std::move(spans);
    replay_.gameVersion = replayGameVersion();
    replay_.build = replayBuildKind();
    replay_.seed = streams_.runSeed();
    replay_.mode = streams_.runMode();
    replay_.date = streams_.runDate();
    replay_.startTime = engine_.time().time;
    replay_.startAccumulator = engine_.physicsAccumulator();
    replay_.startsOnLoad = MainMenuGUI::startsRunOnLoad();
}

void RunRecorder::frameBegins(float& frameDelta) {
    if (streams_.runsBegun() != load_) beginLoad();
    if (!live_) return;
    if (watch_.look()) {
        replay_.startFrame = uint32_t(frame_);
        // What is worn when the run begins, from the shop's choice.
        replay_.ringDesign = engine_.prefs().getString("SHOPITEMTOUSE");
    }
    if (watch_.ended()) {
        live_ = false;
        replay_.result = watch_.result();
        if (const Clock* clock = engine_.services().clock) replay_.recordedAt = clock->utcSeconds();
        // A run longer than any replay holds is not kept: it could not be played again.
        if (onRun && frame_ <= kLongestReplayFrames) onRun(replay_);
        return;
    }
    const Pointer& p = engine_.input().pointer();
    std::vector<ReplaySpan>& spans = replay_.spans;
    if (!spans.empty()) {
        ReplaySpan& last = spans.back();
        if (!p.pressed && !last.pressed && last.held == p.held && last.frames < UINT32_MAX &&
            bitCast<uint32_t>(last.gameDelta) == bitCast<uint32_t>(frameDelta)) {
            ++last.frames;
            ++frame_;
            return;
        }
    }
    spans.push_back({frameDelta, p.held, p.pressed, 1});
    ++frame_;
}

}  // namespace tvk
