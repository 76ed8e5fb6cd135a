#pragma once

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace tvk {

class Image;

// How a smash, a pass and a death feel in the window: a short hit-stop, a shake of the drawn
// camera that grows with the chain, a flash of the ring's colour, and at death a shake and
// the screen dimming into the game-over screen. All drawn, but for the hit-stop's slowed
// frames; the player's REDUCED MOTION setting turns the shake, the flash and the hit-stop
// off. The scene has it only where it is shown (a headless game plays without it).
//
// Scene: an object "SmashFeel" carrying this component; `flash` and `dim`, full-screen
// images on canvases of their own, the flash under the in-game display, the dim under the
// game-over screen. The camera's FollowPlayer adds `shakeOffset()` to where it is drawn.
class SmashFeel : public Behaviour<SmashFeel> {
  public:
    static Ref<SmashFeel> instance;

    Ref<Image> flash;
    Ref<Image> dim;

    bool hitStop = true;           // the slowed frames of a smash
    float hitStopSeconds = 0.06f;  // real seconds
    float hitStopPace = 0.05f;     // game time runs at this part of its pace meanwhile
    // Shake: world units at its start, by the chain's points (2, 3, 4), a pass and a death.
    float smashShake[3] = {0.15f, 0.25f, 0.36f};
    float passShake = 0.06f;
    float deathShake = 0.45f;
    float smashShakeSeconds = 0.25f;  // real seconds, as are the times below
    float deathShakeSeconds = 0.35f;
    float flashAlpha = 0.35f;      // at its start, for a smash
    float passFlashAlpha = 0.12f;  // for a pass
    float flashSeconds = 0.16f;
    float dimAlpha = 0.72f;   // as dark as the game-over screen's own backdrop
    float dimSeconds = 0.9f;  // about the game-over screen's wait at the run's time scale

    void onCreate() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    // A centre smash, `points` the chain's (2 to 4), in the colour of the ring smashed.
    void Smash(int points, Rgba ringColor);
    // An off-centre pass through the outer ring.
    void Pass(Rgba ringColor);
    // The ball died: the game-over screen comes after the dim.
    void Death();

    // Where the camera is drawn off its place now, in world units (x, y).
    Vec3 shakeOffset() const;
    bool reducedMotion() const;

  private:
    void shake(float amplitude, float seconds);
    void startFlash(Rgba color, float alpha);

    double now() const;
    double shakeStart_ = -1, shakeEnd_ = -1;
    float shakeAmplitude_ = 0;
    double flashStart_ = -1;
    float flashFrom_ = 0;
    double dimStart_ = -1;
};

}  // namespace tvk
