#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace tvk {

class GameObject;
class LineRenderer;
class PrefsStore;

// Where a run's ball and hook stood, once per physics step from the step that started the
// ball: what a ghost needs to fly that run again beside another.
struct GhostPose {
    Vec2 ball;
    Vec2 hook;
    bool roped = false;  // the hook is out: the rope is drawn from the ball to it
};
struct GhostTrack {
    std::vector<GhostPose> poses;
};

// A translucent ball that flies a run of before beside the one being played: the same
// number of physics steps after its own start as the ball is after its start, drawn between
// its last two steps by the frame's fraction, as the ball is. It touches nothing, and goes
// where its run ended. With `recordTrack` it writes the track of the run being played
// instead, by the same count of steps.
//
// Scene: an object "Ghost" made after the ball, with this component; `look`, the child that
// shows the ball (its faint trail on it); `rope`, a faint line from the ghost to its hook.
// `track` is the run to fly, or null for no ghost (the object stays hidden).
class GhostBall : public Behaviour<GhostBall> {
  public:
    static Ref<GhostBall> instance;

    Ref<GameObject> look;
    Ref<LineRenderer> rope;
    std::shared_ptr<const GhostTrack> track;
    // Nearer the sky than the ball, so the ball is drawn over the ghost where they meet.
    float depth = 0.8f;

    bool recordTrack = false;
    GhostTrack recorded;
    // The day's corridor being played (YYYY-MM-DD), else empty. Its run is recorded, and
    // kept for the next attempts, in this launch and the next ones, when it is the best of
    // the day so far.
    std::string day;

    // The best attempt at `day`'s corridor, or null: of this launch, else as `store` keeps it.
    static std::shared_ptr<const GhostTrack> bestOfDay(const std::string& day,
                                                       const PrefsStore& store);
    // Forgets what this launch knows of the day's best, as a new launch starts.
    static void forgetLaunch() { dayBest = {}; }

    void onCreate() override;
    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    // Physics steps since the ball started.
    int steps() const { return steps_; }

  private:
    struct DayBest {
        std::string day;
        int score = -1;
        std::shared_ptr<const GhostTrack> track;
    };
    // For the whole launch, as the launch's statics are.
    static DayBest dayBest;

    int steps_ = 0;
    bool ended_ = false;
};

}  // namespace tvk
