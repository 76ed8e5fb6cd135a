#include "world/ghost_ball.h"

#include <algorithm>

#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"
#include "player/hook.h"
#include "player/player_controller.h"
#include "world/ghost_track_store.h"

namespace tvk {

Ref<GhostBall> GhostBall::instance;
GhostBall::DayBest GhostBall::dayBest;

namespace {
// The way a body is drawn between its steps: back from where it ended by the part of the
// step still to come.
Vec2 between(Vec2 from, Vec2 to, float f) {
    return {to.x + (from.x - to.x) * (1 - f), to.y + (from.y - to.y) * (1 - f)};
}
}  // namespace

void GhostBall::onCreate() {
    instance = this;
}

// Room for a run of over five minutes, so that recording it allocates nothing on the way.
void GhostBall::onStart() {
    if (!day.empty()) recordTrack = true;
    if (recordTrack) recorded.poses.reserve(size_t(1) << 14);
}

std::shared_ptr<const GhostTrack> GhostBall::bestOfDay(const std::string& day,
                                                       const PrefsStore& store) {
    if (day.empty()) return nullptr;
    if (dayBest.day != day) {
        // Read once for the launch; a value that cannot be read is no best (score -1).
        dayBest = {day, -1, nullptr};
        if (std::optional<KeptGhost> kept = readKeptGhost(store, day)) {
            dayBest.score = kept->score;
            dayBest.track = std::make_shared<const GhostTrack>(std::move(kept->track));
        }
    }
    return dayBest.track;
}

// After the ball's controller in the same step: the step that starts the ball is the first
// one counted, and the pose written for a step is the one that step starts from.
void GhostBall::onPhysicsStep() {
    PlayerController* player = PlayerController::instance.get();
    if (!player || !player->gameStart) return;
    if (recordTrack) {
        Vec3 ball = player->gameObject().position();
        Hook* hook = Hook::current.get();
        Vec3 at = hook ? hook->gameObject().position() : ball;
        recorded.poses.push_back({{ball.x, ball.y}, {at.x, at.y}, !player->hookResting()});
    }
    ++steps_;
}

// The ball is drawn between the pose its last step started from and the one it ended at;
// the ghost's step n ended at the pose step n + 1 starts from.
void GhostBall::onFrame() {
    // The day's run has ended with its score counted: the best of the day so far is kept.
    TavrikGameManager* manager = TavrikGameManager::instance.get();
    ScoreHandler* score = ScoreHandler::instance.get();
    if (!day.empty() && !ended_ && manager && manager->runEnded && score) {
        ended_ = true;
        bestOfDay(day, engine().prefs());
        if (score->score > dayBest.score) {
            dayBest = {day, score->score, std::make_shared<const GhostTrack>(recorded)};
            keepGhost(engine().prefs(), {day, score->score, recorded});
        }
    }
    const GhostTrack* t = track.get();
    size_t n = size_t(steps_);
    bool flying = t && !t->poses.empty() && n < t->poses.size();
    if (GameObject* body = look.get(); body && body->activeSelf() != flying)
        body->setActive(flying);
    if (LineRenderer* line = rope.get()) line->setEnabled(false);
    if (!flying) return;
    const GhostPose& to = t->poses[n];
    const GhostPose& from = n > 0 ? t->poses[n - 1] : to;
    float f = std::clamp(engine().time().stepFraction, 0.f, 1.f);
    Vec2 ball = between(from.ball, to.ball, f);
    gameObject().setPosition({ball.x, ball.y, depth});
    LineRenderer* line = rope.get();
    if (!line || !to.roped) return;
    Vec2 hook = from.roped ? between(from.hook, to.hook, f) : to.hook;
    line->setPosition(0, {ball.x, ball.y, depth});
    line->setPosition(1, {hook.x, hook.y, depth});
    line->setEnabled(true);
}

void GhostBall::remapRefs(const RefMap& map) {
    look.remap(map);
    rope.remap(map);
}

}  // namespace tvk
