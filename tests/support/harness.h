#pragma once

#include <functional>
#include <string_view>

#include "app/runtime.h"
#include "platform/core/clock.h"
#include "platform/core/memory_log.h"
#include "platform/core/random.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/prefs/memory_prefs_store.h"
#include "platform/services/recorded_haptics.h"
#include "platform/services/recorded_url_opener.h"
#include "platform/services/simulated_ads_client.h"
#include "platform/services/simulated_video_client.h"
#include "platform/ui/press_router.h"

namespace tvk::testing {

// The headless runtime for tests: fixed 1/60 s frames, a scripted pointer, an in-memory
// store, a log that keeps its lines, seeded random numbers, a settable clock, and an ads and
// a video network on the frame loop. Presses go to the screens first, as in the window, on a
// 720 x 1280 screen unless told otherwise.
class Harness {
  public:
    explicit Harness(uint64_t seed = 1);
    virtual ~Harness();

    Engine& engine() { return rt.engine; }
    MemoryLog& log() { return static_cast<MemoryLog&>(*rt.log); }
    ScriptedRandom& random() { return static_cast<ScriptedRandom&>(*rt.random); }
    MemoryPrefsStore& prefs() { return static_cast<MemoryPrefsStore&>(*rt.prefs); }
    FakeClock& clock() { return static_cast<FakeClock&>(*rt.clock); }
    // Fills every load by the next frame unless a test sets otherwise.
    SimulatedAdsClient& ads() { return static_cast<SimulatedAdsClient&>(*rt.ads); }
    // Every video loads by the next frame and is watched to the end unless a test says not.
    SimulatedVideoClient& video() { return static_cast<SimulatedVideoClient&>(*rt.video); }
    RecordedUrlOpener& urls() { return static_cast<RecordedUrlOpener&>(*rt.urlOpener); }
    // Every pulse the game asked the device for.
    RecordedHaptics& haptics() { return static_cast<RecordedHaptics&>(*rt.haptics); }
    ScriptedPointer& pointer() { return pointer_; }
    FixedFrameClock& frameClock() { return frameClock_; }
    UiPressRouter& pressRouter() { return pressRouter_; }

    void load(std::string name, SceneBuilder builder) {
        rt.engine.loadScene(std::move(name), std::move(builder));
    }
    void step(int frames = 1) { rt.engine.runFrames(frames); }
    // Runs frames until `done` holds; false if it did not within `maxFrames`.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 100000);
    void stepPhysics(int steps = 1);

    GameObject* find(std::string_view name) { return rt.engine.find(name); }
    template <class T>
    T* findComponent() {
        for (GameObject* o : rt.engine.objects()) {
            if (!o || !o->alive() || o->isTemplate()) continue;
            if (T* t = o->getComponent<T>()) return t;
        }
        return nullptr;
    }

    Runtime rt;

  private:
    FixedFrameClock frameClock_;
    ScriptedPointer pointer_;
    UiPressRouter pressRouter_{rt.engine};
};

}  // namespace tvk::testing
