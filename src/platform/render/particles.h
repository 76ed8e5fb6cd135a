#pragma once

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/render/material.h"

namespace tvk {

// A particle emitter simulated on the CPU. Emission counts game time and the distance
// its object travels; each particle is drawn as a camera-facing quad.
class ParticleEmitter : public Behaviour<ParticleEmitter> {
  public:
    struct Emission {
        bool enabled = true;
        float rateOverTime = 0;      // particles per game second
        float rateOverDistance = 0;  // particles per world unit travelled
        int burst = 0;               // emitted at once when playing starts
    };
    struct Main {
        float startLifetime = 1;
        float startSpeed = 1;
        float startSize = 1;
        float startSizeMultiplier = 1;
        Rgba startColor{1, 1, 1, 1};
        Rgba endColor{1, 1, 1, 0};
        float gravityModifier = 0;
        float spread = 180;  // degrees around +y
        bool loop = true;
        bool playOnAwake = true;
        float duration = 1;
        int maxParticles = 256;
        bool worldSpace = true;
    };
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 1;
    };

    Emission emission;
    Main main;
    std::shared_ptr<const Sprite> sprite;

    void play();
    void stop();
    void clear() { particles_.clear(); }
    bool isPlaying() const { return playing_; }
    const std::vector<Particle>& particles() const { return particles_; }
    uint64_t emittedCount() const { return emitted_; }

    ParticleEmitter() = default;
    ParticleEmitter(const ParticleEmitter& o)
        : Behaviour(o), emission(o.emission), main(o.main), sprite(o.sprite) {}

    void onEnable() override;
    void onFrame() override;

  private:
    void emit(int count, Vec3 from, Vec3 to);

    std::vector<Particle> particles_;
    Vec3 lastPosition_{};
    float timeCarry_ = 0;
    float distanceCarry_ = 0;
    float playedFor_ = 0;
    uint64_t emitted_ = 0;
    uint32_t noise_ = 0x9e3779b9u;
    bool playing_ = false;
    bool hasLastPosition_ = false;
};

}  // namespace tvk
