#pragma once

#include <memory>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/localization.h"
#include "platform/core/random.h"
#include "platform/core/tee_log.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "platform/services/ads_client.h"
#include "platform/services/dialog_service.h"
#include "platform/services/haptics.h"
#include "platform/services/http_client.h"
#include "platform/services/share_service.h"
#include "platform/services/url_opener.h"
#include "platform/services/video_client.h"
#include "replay/replay_library.h"
#include "replay/run_streams.h"
#include "tools/trace_writer.h"

namespace tvk {

// Feeds the trace writer the engine's frame number and clocks.
class EngineTraceClock final : public TraceClock {
  public:
    explicit EngineTraceClock(const Engine& engine) : engine_(engine) {}
    uint64_t frame() const override { return engine_.time().frameCount; }
    double gameTime() const override { return engine_.time().time; }
    double realTime() const override { return engine_.time().realTime; }

  private:
    const Engine& engine_;
};

// Writes every store write to the trace, with the value as stored.
class PrefsTracer final : public PrefsObserver {
  public:
    explicit PrefsTracer(Engine& engine) : engine_(engine) {}
    void onWrite(std::string_view key, int32_t v) override {
        engine_.trace("prefs", {{"key", key}, {"value", v}});
    }
    void onWrite(std::string_view key, std::string_view v) override {
        // A secret is never traced: that it changed says enough.
        if (key.ends_with(".token")) {
            engine_.trace("prefs", {{"key", key}, {"bytes", v.size()}});
            return;
        }
        // A kept replay's bytes would swamp the trace, and the library's values hold the wall
        // clock's time of each run, which would make two traces of one seed differ: their
        // size says enough.
        if (v.size() > kLongestTracedValue || ReplayLibrary::ownsKey(key)) {
            engine_.trace("prefs", {{"key", key}, {"bytes", v.size()}});
            return;
        }
        engine_.trace("prefs", {{"key", key}, {"value", v}});
    }
    static constexpr size_t kLongestTracedValue = 1024;

  private:
    Engine& engine_;
};

// An engine with every service in place: what the app and the test harness share.
// The caller picks the backends by filling in the pointers before `install()`.
struct Runtime {
    Engine engine;
    std::unique_ptr<TeeLog> log;
    std::unique_ptr<Random> random;  // the run stream; `runs` seeds it at every run
    std::unique_ptr<RunStreams> runs;
    std::unique_ptr<PrefsStore> prefs;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<DialogService> dialogs;
    std::unique_ptr<ShareService> share;
    std::unique_ptr<Haptics> haptics;  // none headless: nothing there to feel it
    Localization localization;
    // Made after the engine, as they keep objects in it; may stay null.
    std::unique_ptr<AdsClient> ads;
    std::unique_ptr<VideoClient> video;
    std::unique_ptr<TraceWriter> trace;
    EngineTraceClock traceClock{engine};
    PrefsTracer prefsTracer{engine};

    // Wires the services into the engine; opens the trace when a path is given.
    // Returns false (with a message) when the trace file cannot be opened.
    bool install(const std::string& tracePath, std::string* error);
    // Hands the backends to the engine again, after one was replaced.
    void wireServices();
    // Ends the session: the scene goes, then the trace is closed. False when a trace was
    // asked for and part of it could not be written (already said in the log).
    bool close();
    ~Runtime();

  private:
    void detachTrace();
};

}  // namespace tvk
