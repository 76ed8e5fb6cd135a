#include "app/replay_watch.h"

#include "app/runtime.h"
#include "platform/core/localization.h"
#include "platform/engine/game_object.h"
#include "replay/run_streams.h"
#include "scene/game_scene.h"
#include "ui/gui_manager.h"
#include "ui/replay_viewer_gui.h"
#include "world/ghost_ball.h"

namespace tvk {

ReplayWatch::ReplayWatch(Runtime& rt, Live live, SceneSettings settings)
    : rt_(rt), live_(std::move(live)), settings_(std::move(settings)) {}

ReplayWatch::~ReplayWatch() {
    if (!active_) return;
    rt_.engine.setFrameTap(live_.tap);
    rt_.engine.setInputDevice(live_.input);
    rt_.engine.input().setPressRouter(live_.router);
    if (livePrefs_) rt_.engine.services().prefs = livePrefs_;
}

void ReplayWatch::start(Replay replay) {
    replay_ = std::move(replay);
    Engine& engine = rt_.engine;
    const Localization* loc = engine.services().localization;
    refusal_ = replayRefusal(replay_, loc ? loc->text("replay.otherversion") : "");
    if (!active_) livePrefs_ = engine.services().prefs;
    active_ = true;
    leaving_ = skipping_ = false;
    speed_ = 1;
    player_.reset();
    scratch_ = std::make_unique<MemoryPrefsStore>();
    // As the run was played: no tutorial on a first run, the design it wore.
    scratch_->setInt("TUTORIALSHOWN", 1);
    scratch_->setString("SHOPITEMTOUSE", replay_.ringDesign);
    engine.services().prefs = scratch_.get();
    // The game sees the recorded pointer alone; the player's presses reach the viewer only.
    engine.input().setPressRouter(nullptr);
    if (refusal_.empty()) {
        player_ = std::make_unique<ReplayPlayer>(engine, replay_);
        engine.setInputDevice(player_.get());
        engine.setFrameTap(player_.get());
        player_->prepareLoad();
    } else {
        // Nothing of it is played: the world stands still under the viewer.
        engine.setFrameTap(nullptr);
        engine.setInputDevice(nullptr);
    }
    opening_ = true;
    // The load takes the replay's seed and mode for its one run; the launch's later runs
    // draw on as before. What the load would keep of its own runs (the day's ghost) it
    // keeps of none: a run watched is no attempt.
    engine.loadScene(kGameSceneName, [this, playing = refusal_.empty()](Engine& e) {
        RunStreams* runs = e.services().find<RunStreams>();
        if (runs && playing) {
            runs->replayNext(replay_.seed, replay_.mode, replay_.date);
            runs->beginRun(replay_.recordedAt);
        } else if (playing && rt_.random) {
            rt_.random->seed(replay_.seed);
        }
        gameSceneBuilder(settings_)(e);
        GameObject* ghost = e.find("Ghost");
        if (GhostBall* g = ghost ? ghost->getComponent<GhostBall>() : nullptr) {
            g->day.clear();
            g->recordTrack = false;
            g->track = nullptr;
        }
    });
}

void ReplayWatch::runFrame() {
    Engine& engine = rt_.engine;
    if (leaving_) {
        stop();
        return;
    }
    if (opening_) {
        opening_ = false;
        GUIManager* gui = GUIManager::instance.get();
        if (ReplayViewerGUI* viewer = gui ? gui->replayViewerGUI.get() : nullptr) {
            viewer->setSpeed = [this](int n) { speed_ = n; };
            viewer->skipToEnd = [this] { skipping_ = true; };
            viewer->leave = [this] { leaving_ = true; };
            viewer->Activate(refusal_);
        }
    }
    if (live_.input && live_.router) {
        PointerReport press = live_.input->samplePointer();
        if (press.pressedSinceLastSample)
            live_.router->routePress(press.x, press.y, engine.time().framesDrawn);
    }
    bool playing = player_ && !player_->finished();
    // The frames before the last of this one are played without drawing.
    int frames = !playing ? 1 : skipping_ ? -1 : speed_;
    engine.setRenderer(nullptr);
    for (int i = 1; frames < 0 ? !player_->finished() : i < frames; ++i)
        engine.runFrame();
    skipping_ = false;
    engine.setRenderer(live_.renderer);
    engine.runFrame();
}

void ReplayWatch::stop() {
    Engine& engine = rt_.engine;
    active_ = leaving_ = false;
    engine.setFrameTap(live_.tap);
    engine.setInputDevice(live_.input);
    engine.input().setPressRouter(live_.router);
    engine.services().prefs = livePrefs_;
    livePrefs_ = nullptr;
    player_.reset();
    engine.loadScene(kGameSceneName, live_.scene);
}

}  // namespace tvk
