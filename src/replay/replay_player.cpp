/*
 * Feeds a recorded run back to the engine frame by frame. Both callbacks share a cursor, a span
 * and a frame within it: samplePointer reads it and frameBegins moves it on, so each frame must
 * sample the pointer first.
 */
#include "replay/replay_player.h"

#include "game/tavrik_game_manager.h"
#include "platform/engine/game_object.h"
#include "ui/main_menu_gui.h"

namespace tvk {

ReplayPlayer::ReplayPlayer(Engine& engine, const Replay& replay)
    : engine_(engine), replay_(replay), watch_(engine), total_(replay.frameCount()) {}

void ReplayPlayer::prepareLoad() const {
    if (replay_.startsOnLoad) MainMenuGUI::startRunOnNextLoad();
}

PointerReport ReplayPlayer::samplePointer() {
    PointerReport r;
    if (const ReplaySpan* s = current()) {
        r.held = s->held;
        r.pressedSinceLastSample = s->pressed;
    }
    return r;
}

void ReplayPlayer::frameBegins(float& frameDelta) {
    if (finished_) {
        frameDelta = 0;
        return;
    }
    if (frame_ == 0) engine_.restoreClock(replay_.startTime, replay_.startAccumulator);
    if (!replay_.startsOnLoad && frame_ == replay_.startFrame) {
        // Where the play button was pressed: the menu goes, the run begins.
        if (TavrikGameManager* manager = TavrikGameManager::instance.get()) manager->StartGame();
        if (MainMenuGUI* menu = MainMenuGUI::instance.get()) menu->gameObject().setActive(false);
    }
    watch_.look();
    const ReplaySpan* s = current();
    // Running out of spans is the normal end; a run that ends while a span is left has parted from
    // the recording.
    if (watch_.ended() || !s) {
        finished_ = true;
        endedEarly_ = watch_.ended() && s;
        frameDelta = 0;
        return;
    }
    frameDelta = s->gameDelta;
    ++frame_;
    // A span of 3 frames is served three times before the cursor moves on.
    if (++inSpan_ >= s->frames) {
        ++span_;
        inSpan_ = 0;
    }
}

}  // namespace tvk
