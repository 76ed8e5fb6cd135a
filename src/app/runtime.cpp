#include "app/runtime.h"

namespace tvk {

bool Runtime::install(const std::string& tracePath, std::string* error) {
    if (!tracePath.empty()) {
        trace = TraceWriter::open(tracePath, traceClock, error, log.get());
        if (!trace) return false;
        engine.setTrace(trace.get());
        log->setTrace(trace.get());
        if (prefs) prefs->setObserver(&prefsTracer);
    }
    wireServices();
    return true;
}

void Runtime::wireServices() {
    Services& s = engine.services();
    s.log = log.get();
    s.random = random.get();
    s.sideRandom = runs ? &runs->side() : nullptr;
    s.provide<RunStreams>(runs.get());
    s.prefs = prefs.get();
    s.clock = clock.get();
    s.localization = &localization;
    // Each is polled every frame, in this order.
    s.provide<UrlOpener>(urlOpener.get());
    s.provide<HttpClient>(http.get());
    s.provide<DialogService>(dialogs.get());
    s.provide<ShareService>(share.get());
    s.provide<AdsClient>(ads.get());
    s.provide<VideoClient>(video.get());
}

void Runtime::detachTrace() {
    if (prefs) prefs->setObserver(nullptr);
    if (log) log->setTrace(nullptr);
    engine.setTrace(nullptr);
}

bool Runtime::close() {
    // The objects go while the trace still hears their last events.
    engine.shutdown();
    detachTrace();
    return !trace || trace->finish();
}

Runtime::~Runtime() {
    // Whatever trace the owner attached may be gone already.
    detachTrace();
    // Every object goes first, while the services its last callbacks may use still exist.
    engine.shutdown();
    Services& s = engine.services();
    s.provide<RunStreams>(nullptr);
    s.provide<UrlOpener>(nullptr);
    s.provide<HttpClient>(nullptr);
    s.provide<DialogService>(nullptr);
    s.provide<ShareService>(nullptr);
    s.provide<AdsClient>(nullptr);
    s.provide<VideoClient>(nullptr);
}

}  // namespace tvk
