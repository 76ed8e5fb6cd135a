#include "player/player_empower.h"

#include <algorithm>

#include "game/game_events_collection.h"
#include "game/haptic_feedback.h"
#include "platform/render/particles.h"
#include "ui/increase_text.h"

namespace tvk {

Ref<PlayerEmpower> PlayerEmpower::instance;

namespace {
constexpr float kTrailRatePerUnit = 20;
constexpr float kTrailSize = 0.6f;
}  // namespace

void PlayerEmpower::onCreate() {
    instance = this;
}

// Set every frame, so the trail follows the chain without anyone telling it.
void PlayerEmpower::onFrame() {
    ParticleEmitter* fire = firePlayerParticle.get();
    if (!fire) return;
    float f = float(empowerValue) / 3.f + 1.f;
    fire->emission.rateOverDistance = f * kTrailRatePerUnit;
    fire->main.startSizeMultiplier = f * kTrailSize;
}

void PlayerEmpower::remapRefs(const RefMap& map) {
    firePlayerParticle.remap(map);
}

// The hub shows the pop-up too; showing it again restarts its animation on every smash.
void PlayerEmpower::IncreaseEmpower() {
    empowerValue = std::clamp(empowerValue + 1, 0, maxEmpowerValue);
    int points = empowerValue + 1;
    if (GameEventsCollection* events = GameEventsCollection::instance.get())
        events->IncreasePoint(points);
    haptic_feedback::feel(engine(), haptic_feedback::kSmash);
    if (IncreaseText* popup = IncreaseText::instance.get()) popup->ActivateEffect(points);
}

void PlayerEmpower::ResetEmpower() {
    empowerValue = 0;
}

}  // namespace tvk
