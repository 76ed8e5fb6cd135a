#pragma once

#include <cstdint>
#include <memory>

#include "app/runtime.h"
#include "platform/core/memory_log.h"
#include "platform/prefs/memory_prefs_store.h"
#include "platform/ui/press_router.h"
#include "tools/autoplay_bot.h"

namespace tvk {

// The headless game as the benchmarks measure it: fixed 1/60 s frames, an in-memory store,
// seeded random numbers, and the bot's presses routed to the screens first, as a finger's
// are in the window.
struct HeadlessGame {
    Runtime rt;
    FixedFrameClock clock;
    ScriptedPointer pointer;
    AutoplayBot bot{rt.engine, pointer};
    UiPressRouter pressRouter{rt.engine};

    explicit HeadlessGame(SceneBuilder builder, uint64_t seed = 1) {
        rt.log = std::make_unique<MemoryLog>();
        rt.random = std::make_unique<SeededRandom>(seed);
        rt.prefs = std::make_unique<MemoryPrefsStore>();
        rt.clock = std::make_unique<FakeClock>(0);
        rt.install("", nullptr);
        rt.engine.setFrameClock(&clock);
        rt.engine.setInputDevice(&pointer);
        rt.engine.input().setPressRouter(&pressRouter);
        rt.engine.loadScene("bench", std::move(builder));
    }
    ~HeadlessGame() { rt.engine.input().setPressRouter(nullptr); }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // One frame with the bot's hand on the pointer.
    void frame() {
        bot.act();
        rt.engine.runFrame();
    }
};

}  // namespace tvk
