#include "app/app.h"

#include <chrono>
#include <cstdio>

#include "app/runtime.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "platform/services/device_language.h"
#include "platform/services/stderr_log.h"
#include "scene/game_scene.h"

namespace tvk {

int runApp(const Options& options) {
    Runtime rt;
    rt.log = std::make_unique<StderrLog>();
    rt.random = std::make_unique<SeededRandom>(options.seedGiven ? options.seed : 1);
    rt.clock = std::make_unique<SystemClock>();
    rt.prefs = SqlitePrefsStore::open(options.prefsPath.value_or(defaultPrefsPath()), *rt.log);
    std::string error;
    if (!rt.install(options.tracePath.value_or(""), &error)) {
        std::fprintf(stderr, "tavrik: %s\n", error.c_str());
        return 1;
    }
    rt.localization.setLanguage(deviceLanguage(options.language));

    FixedFrameClock frameClock;
    rt.engine.setFrameClock(&frameClock);
    rt.engine.loadScene(kGameSceneName, buildGameScene);

    double limit = options.gameSeconds > 0 ? options.gameSeconds : 10.0;
    auto started = std::chrono::steady_clock::now();
    while (rt.engine.time().time < limit)
        rt.engine.runFrame();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const GameTime& t = rt.engine.time();
    std::printf(
        "tavrik: headless scene %s, %llu frames, %llu physics steps, %.1f game s in %.3f s\n",
        rt.engine.sceneName().c_str(), (unsigned long long)t.frameCount,
        (unsigned long long)t.physicsSteps, t.time, wall);
    return 0;
}

}  // namespace tvk
