#include "app/replay_watch.h"

#include "app/runtime.h"
#include "platform/core/localization.h"
#include "scene/game_scene.h"
#include "ui/gui_manager.h"
#include "ui/replay_viewer_gui.h"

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
        if (rt_.random) rt_.random->seed(replay_.seed);
        player_->prepareLoad();
    } else {
        // Nothing of it is played: the world stands still under the viewer.
        engine.setFrameTap(nullptr);
        engine.setInputDevice(nullptr);
    }
    opening_ = true;
    engine.loadScene(kGameSceneName, gameSceneBuilder(settings_));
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
