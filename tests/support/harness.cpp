/*
 * Builds a runtime from in-memory, seeded and recording services, then drives it frame by frame.
 * The services go into `rt` before install; the frame clock, pointer and press router are attached
 * after it. One seed feeds the random numbers, the ads and the video.
 */
#include "support/harness.h"

#include <cstdio>
#include <cstdlib>

#include "platform/services/null_http_client.h"

namespace tvk::testing {

Harness::Harness(uint64_t seed) {
    rt.log = std::make_unique<MemoryLog>();
    rt.random = std::make_unique<ScriptedRandom>(seed);
    rt.prefs = std::make_unique<MemoryPrefsStore>();
    rt.clock = std::make_unique<FakeClock>(1'700'000'000);
    SimulatedAdsConfig ads;
    ads.seed = seed;
    rt.ads = std::make_unique<SimulatedAdsClient>(rt.engine, ads);
    SimulatedVideoConfig video;
    video.seed = seed;
    video.outcome = VideoOutcome::Finished;
    rt.video = std::make_unique<SimulatedVideoClient>(rt.engine, video);
    rt.urlOpener = std::make_unique<RecordedUrlOpener>(rt.log.get());
    rt.http = std::make_unique<NullHttpClient>();
    rt.haptics = std::make_unique<RecordedHaptics>();
    std::string error;
    if (!rt.install("", &error)) {
        std::fprintf(stderr, "harness: %s\n", error.c_str());
        std::abort();
    }
    rt.engine.setFrameClock(&frameClock_);
    rt.engine.setInputDevice(&pointer_);
    rt.engine.input().setPressRouter(&pressRouter_);
}

Harness::~Harness() {
    // The router is destroyed before `rt`, so the engine has to let go of it here.
    rt.engine.input().setPressRouter(nullptr);
}

bool Harness::stepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        rt.engine.runFrame();
    }
    // Looks once more, so a condition met by the last allowed frame counts.
    return done();
}

void Harness::stepPhysics(int steps) {
    // The target is in the engine's own step count, not in frames.
    uint64_t target = rt.engine.time().physicsSteps + uint64_t(steps);
    while (rt.engine.time().physicsSteps < target)
        rt.engine.runFrame();
}

}  // namespace tvk::testing
