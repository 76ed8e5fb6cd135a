/*
 * Simulates an emitter's particles on the CPU. Each frame first ages and moves the live ones, then
 * emits new ones along the stretch the object covered since the last frame. Stopping ends emission
 * only; particles already alive run out their lifetime. While the engine is not drawing, just the
 * playing clock advances.
 */
#include "platform/render/particles.h"

#include <cmath>

#include "platform/engine/engine.h"

namespace tvk {

void ParticleEmitter::play() {
    if (playing_) return;
    playing_ = true;
    playedFor_ = 0;
    // Forgets the old position, so ground covered while stopped emits nothing.
    hasLastPosition_ = false;
    if (emission.burst > 0 && gameObject().activeInHierarchy()) {
        Vec3 p = gameObject().drawnPosition();
        emit(emission.burst, p, p);
    }
}

void ParticleEmitter::stop() {
    playing_ = false;
}

void ParticleEmitter::onEnable() {
    if (particles_.capacity() == 0) particles_.reserve(size_t(main.maxParticles));
    if (main.playOnAwake) {
        // Cleared first, or play() would return early and skip the burst and the clock reset.
        playing_ = false;
        play();
    }
}

void ParticleEmitter::emit(int count, Vec3 from, Vec3 to) {
    auto unit = [this] {
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 17;
        noise_ ^= noise_ << 5;
        return float(noise_ & 0xffffff) / float(0xffffff);
    };
    // Headless, particles would only cost time: nobody sees them and nothing reads them.
    if (!engine().drawing()) return;
    for (int i = 0; i < count; ++i) {
        // At the cap the rest of the batch is dropped, not postponed.
        if (particles_.size() >= size_t(main.maxParticles)) return;
        // Spreads the batch over the path: three land at 0, 0.5 and 1, a single one at the end.
        float t = count > 1 ? float(i) / float(count - 1) : 1.f;
        float angle = (unit() * 2 - 1) * main.spread * 3.14159265f / 180.f;
        Vec3 dir{std::sin(angle), std::cos(angle), 0};
        Particle p;
        p.position = lerp(from, to, t);
        p.velocity = dir * main.startSpeed * (0.5f + unit());
        p.lifetime = main.startLifetime * (0.7f + 0.6f * unit());
        p.size = main.startSize * main.startSizeMultiplier;
        particles_.push_back(p);
        ++emitted_;
    }
}

void ParticleEmitter::onFrame() {
    float dt = engine().time().frameDelta;
    if (!engine().drawing()) {
        // Headless nothing is emitted (see `emit`): only the time it plays for counts.
        particles_.clear();
        hasLastPosition_ = false;
        if (playing_ && emission.enabled) {
            playedFor_ += dt;
            if (!main.loop && playedFor_ >= main.duration) playing_ = false;
        }
        return;
    }
    // Age and move what is alive; swap-remove keeps the buffer without allocation.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle moves into this slot, so `i` stays put to age it too.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity.y -= 9.81f * main.gravityModifier * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    // Emitted where the emitter is seen, so a trail stays on a body drawn between steps.
    Vec3 here = gameObject().drawnPosition();
    if (playing_ && emission.enabled) {
        Vec3 from = hasLastPosition_ ? lastPosition_ : here;
        timeCarry_ += emission.rateOverTime * dt;
        distanceCarry_ += emission.rateOverDistance * distance(from, here);
        int n = int(timeCarry_) + int(distanceCarry_);
        // Fractions carry over: 1.5 due emits 1 and leaves 0.5, so another 1.5 next frame emits 2.
        timeCarry_ -= std::floor(timeCarry_);
        distanceCarry_ -= std::floor(distanceCarry_);
        if (n > 0) emit(n, from, here);
        playedFor_ += dt;
        if (!main.loop && playedFor_ >= main.duration) playing_ = false;
    }
    // Kept up to date even while emission is off, so switching it on counts only new travel.
    lastPosition_ = here;
    hasLastPosition_ = true;
}

}  // namespace tvk
