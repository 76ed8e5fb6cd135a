#pragma once

#include <cstdint>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace tvk {

class GameObject;
class SpriteRenderer;

// Judges a ring pass by the ball's distance to the centre: smash, outer pass or miss.
class RingScore : public Behaviour<RingScore> {
  public:
    Ref<GameObject> internalParticle;
    Ref<GameObject> externalParticle;
    Ref<GameObject> internalRing;
    Ref<GameObject> externalRing;
    Ref<SpriteRenderer> externalRingSprite;
    bool destroyed = false;

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;
    void remapRefs(const RefMap& map) override;

    enum class Pass { smash, outer, miss };
    // The pass test for a ball at distance d from the centre.
    static Pass judge(float d) {
        return d < 0.7f ? Pass::smash : d < 2.0f ? Pass::outer : Pass::miss;
    }
    // Rings smashed and passed through the outer ring since launch: a run's tally is the
    // difference over the run.
    static inline int64_t smashes = 0;
    static inline int64_t outerPasses = 0;

  private:
    // Where the ball stands relative to the ring, in the ring's own plane of play.
    struct Side {
        float across = 0;  // signed distance from the ring's plane, positive ahead of it
        float along = 0;   // along the ring's blade from the centre
        float depth = 0;   // z off the centre
    };
    bool sample(Side& out) const;
    // The ring's normal in the plane of play, for the rotation it was worked out for.
    mutable Quat normalFor_{};
    mutable Vec3 normal_{};
    mutable bool normalKnown_ = false, normalFlat_ = false;
    // Watches the ball's path step by step and judges the step in which it crosses.
    Routine watchCrossing();
    // Smash, outer pass or miss for a ball at distance d from the centre, with its effects.
    void Judge(float d);
};

}  // namespace tvk
