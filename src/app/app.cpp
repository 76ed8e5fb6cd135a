#include "app/app.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/app_identity.h"
#include "app/backends.h"
#include "app/replay_files.h"
#include "app/run_report.h"
#include "app/runtime.h"
#include "app/saved_data_files.h"
#include "app/windowed.h"
#include "platform/core/device_language.h"
#include "platform/core/output_file.h"
#include "platform/core/random.h"
#include "platform/prefs/launch_lock.h"
#include "platform/ui/press_router.h"
#include "replay/replay_file.h"
#include "replay/replay_library.h"
#include "replay/run_recorder.h"
#include "scene/game_scene.h"
#include "services/board_client.h"
#include "tools/autoplay_bot.h"

namespace tvk {
namespace {

// A start that fails says why in one line, whatever the verbosity.
int failStart(const std::string& why) {
    std::fprintf(stderr, "%s: error: %s\n", appIdentity().name.c_str(), oneLogLine(why).c_str());
    return 1;
}

// Every file the session will write is looked at before anything is: it must follow the
// output rule and be no part of the saved data. Empty when all is well, else why not.
std::string checkOutputs(const Options& options, const std::string& prefsFile) {
    SavedDataFiles kept = prefsFile.empty() ? SavedDataFiles() : SavedDataFiles(prefsFile);
    struct Output {
        const std::optional<std::string>& path;
        const char* what;
        bool written;
    } outputs[] = {
        {options.tracePath, "a trace", true},
        {options.screenshotPath, "a picture", !options.headless},
    };
    for (const Output& o : outputs) {
        if (!o.path || !o.written) continue;
        if (std::string why = kept.clash(*o.path); !why.empty())
            return std::string("cannot save ") + o.what + " as " + shownValue(*o.path) + ": " + why;
        if (std::string why = checkOutputTarget(*o.path, o.what); !why.empty()) return why;
    }
    return {};
}

// Closes the session; a trace that lost lines fails it, and says so even when quiet.
int closeSession(Runtime& rt, const Options& options, int status) {
    if (rt.close()) return status;
    if (options.verbosity == LogVerbosity::quiet) failStart(rt.trace->failure());
    return status != 0 ? status : 1;
}

// Said where a player who started the game from a menu sees it too, not only on stderr.
void tellAlreadyRunning(const Options& options, const std::string& file) {
    std::string text = "the game is already running: another launch is using the saved data in " +
                       shownValue(file) + "; close it first";
    const AppIdentity& app = appIdentity();
    std::fprintf(stderr, "%s: %s\n", app.name.c_str(), text.c_str());
    if (!options.headless) {
        text[0] = 'T';
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, app.title.c_str(), (text + ".").c_str(),
                                 nullptr);
    }
}

// The folder every run's replay goes into, made when missing. Empty when it can be used.
std::string prepareReplayDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec))
        return "cannot keep replays in " + shownValue(dir) + ": it is not a folder";
    std::string probe = (std::filesystem::path(dir) / "probe").string();
    if (std::string why = checkOutputTarget(probe, "a replay"); !why.empty()) return why;
    return {};
}

// Where each run's replay goes once it has ended: into the saved data's library and, asked
// for, a file of its own in --replay-dir, numbered in the order the runs ended.
void keepEveryRun(RunRecorder& recorder, ReplayLibrary& library, BoardClient* board, Runtime& rt,
                  const Options& options) {
    recorder.onRun = [&rt, &library, board, dir = options.replayDir,
                      n = 0](const Replay& replay) mutable {
        // Measured against the best kept before this run.
        if (board) board->offer(replay);
        library.keep(replay);
        if (!dir) return;
        char name[64];
        std::snprintf(name, sizeof name, "run-%04d", ++n);
        std::string path = (std::filesystem::path(*dir) / name).string();
        path += kReplayFileExtension;
        if (std::string why = writeReplayFile(path, encodeReplay(replay)); !why.empty())
            rt.log->error(why);
    };
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A headless session sends what it has queued before it ends, while the board answers (and
// for half a minute at most); what is left is sent by the next launch.
void drainBoard(BoardClient& board, HttpClient& http) {
    const double giveUp = steadySeconds() + 30;
    while (!board.idle() && !board.retrying() && steadySeconds() < giveUp) {
        http.poll();
        board.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool finished(const Options& options, const Engine& engine, const RunReport& report) {
    if (options.runs > 0 && report.finishedRuns() >= options.runs) return true;
    if (options.gameSeconds > 0 && engine.time().time >= options.gameSeconds) return true;
    return false;
}

}  // namespace

SceneSettings sceneSettings(const Options& options) {
    SceneSettings s;
    if (options.bannerId) s.bannerId = *options.bannerId;
    if (options.bannersPosition) s.bannersPosition = *options.bannersPosition;
    if (options.interstitialId) s.interstitialId = *options.interstitialId;
    if (options.videoPlacement) s.rewardVideoId = *options.videoPlacement;
    if (options.storeUrl) s.storeUrl = *options.storeUrl;
    if (options.pageUrl) s.pageUrl = *options.pageUrl;
    if (options.flagEndpoint) s.flagEndpoint = *options.flagEndpoint;
    if (options.bundleId) s.bundleId = *options.bundleId;
    if (options.rateEverySeconds) s.rateEverySeconds = *options.rateEverySeconds;
    return s;
}

uint64_t launchSeed(const Options& options) {
    if (options.seedGiven) return options.seed;
    static_assert((uint64_t(1) << 53) <= kLargestSeed);
    return entropySeed() & ((uint64_t(1) << 53) - 1);
}

SceneBuilder runSceneBuilder(Runtime& rt, const Options& options, SceneSettings settings) {
    if (rt.runs && options.daily) rt.runs->playDaily(options.date.value_or(""));
    SceneBuilder scene = gameSceneBuilder(std::move(settings));
    return [&rt, scene](Engine& engine) {
        if (rt.runs) rt.runs->beginRun(rt.clock ? rt.clock->utcSeconds() : 0);
        scene(engine);
    };
}

int runApp(const Options& options) {
    if (options.verifyPath) return verifyReplayFile(*options.verifyPath);
    // One launch at a time on a saved-data file; held until after the store has closed.
    const AppIdentity& app = appIdentity();
    const std::string file = prefsFile(options, app);
    std::unique_ptr<LaunchLock> lock;
    std::string lockProblem;
    if (!file.empty()) {
        LaunchLock::Outcome outcome;
        lock = LaunchLock::acquire(file, outcome, &lockProblem);
        if (outcome == LaunchLock::Outcome::inUse) {
            tellAlreadyRunning(options, file);
            return 1;
        }
        if (outcome == LaunchLock::Outcome::refused) return failStart("prefs: " + lockProblem);
    }
    if (std::string why = checkOutputs(options, file); !why.empty()) return failStart(why);
    if (options.replayDir) {
        if (std::string why = prepareReplayDir(*options.replayDir); !why.empty())
            return failStart(why);
    }

    Runtime rt;
    const uint64_t seed = launchSeed(options);
    makeRuntimeServices(rt, options, app, seed);
    rt.runs = std::make_unique<RunStreams>(seed, *rt.random);
    if (!lockProblem.empty()) rt.log->debug("prefs: " + lockProblem);
    std::string refusal;
    if (!makeSessionServices(rt, options, app, file, seed, &refusal)) return failStart(refusal);
    std::string error;
    if (!rt.install(options.tracePath.value_or(""), &error)) return failStart(error);
    rt.engine.services().deviceLanguage = deviceLanguage(options.language);
    rt.engine.services().decimalSeparator = deviceDecimalSeparator();

    // The report sees every event first and passes it on to the trace file.
    RunReport report(rt.trace.get(), seed);
    if (options.report) {
        rt.engine.setTrace(&report);
        rt.log->setTrace(&report);
    }
    // Every run is recorded, from the load that builds its corridor to its end.
    RunRecorder recorder(rt.engine, *rt.runs);
    ReplayLibrary library(*rt.prefs);
    std::unique_ptr<BoardClient> board;
    if (!options.boardUrl.empty() && rt.http) {
        board = std::make_unique<BoardClient>(options.boardUrl, *rt.http, *rt.prefs, library,
                                              steadySeconds, rt.log.get());
    }
    keepEveryRun(recorder, library, board.get(), rt, options);
    rt.engine.setFrameTap(&recorder);
    rt.engine.services().provide<ReplayLibrary>(&library);
    rt.engine.services().provide<BoardClient>(board.get());
    struct Unhook {
        Engine& engine;
        ~Unhook() {
            engine.setFrameTap(nullptr);
            engine.services().provide<ReplayLibrary>(nullptr);
            engine.services().provide<BoardClient>(nullptr);
        }
    } unhook{rt.engine};

    // The seed in force, in the trace: with --seed it plays this game again.
    rt.engine.trace("launch", {{"seed", seed}});
    rt.log->debug("random: seed " + std::to_string(seed) +
                  (options.seedGiven
                       ? ""
                       : " (drawn; --seed " + std::to_string(seed) + " plays this game again)"));

    if (!options.headless) {
        auto opened = std::chrono::steady_clock::now();
        int status = runWindowed(rt, options, report);
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
        if (options.report) std::printf("%s\n", report.toJson(rt.engine, wall).dump().c_str());
        rt.engine.setTrace(rt.trace.get());
        rt.log->setTrace(rt.trace.get());
        return closeSession(rt, options, status);
    }

    FixedFrameClock frameClock;
    ScriptedPointer pointer;
    AutoplayBot bot(rt.engine, pointer);
    UiPressRouter pressRouter(rt.engine);  // the bot's "phone": 720 x 1280
    rt.engine.setFrameClock(&frameClock);
    rt.engine.setInputDevice(&pointer);
    rt.engine.input().setPressRouter(&pressRouter);
    rt.engine.loadScene(kGameSceneName, runSceneBuilder(rt, options, sceneSettings(options)));

    // Without a bot or a limit a headless game would idle on the menu for ever.
    Options run = options;
    if (run.runs == 0 && run.gameSeconds == 0) run.gameSeconds = options.autoplay ? 600 : 10;

    auto started = std::chrono::steady_clock::now();
    while (!finished(run, rt.engine, report)) {
        if (options.autoplay) bot.act();
        rt.engine.runFrame();
        report.observe(rt.engine);
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    if (options.report) {
        std::printf("%s\n", report.toJson(rt.engine, wall).dump().c_str());
        std::fflush(stdout);
    } else if (options.verbosity != LogVerbosity::quiet) {
        const GameTime& t = rt.engine.time();
        std::printf("%s: headless, %d runs, %llu frames, %.1f game s in %.2f s\n", app.name.c_str(),
                    report.finishedRuns(), (unsigned long long)t.frameCount, t.time, wall);
    }
    if (board) drainBoard(*board, *rt.http);
    rt.engine.input().setPressRouter(nullptr);
    rt.engine.setTrace(rt.trace.get());
    rt.log->setTrace(rt.trace.get());
    return closeSession(rt, options, 0);
}

}  // namespace tvk
