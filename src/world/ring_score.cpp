#include "world/ring_score.h"

#include "audio/sounds_manager.h"
#include "game/game_events_collection.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"
#include "player/player_controller.h"
#include "player/player_empower.h"
#include "ui/increase_text.h"

namespace tvk {

std::function<std::shared_ptr<const Sprite>()> RingScore::chosenDesignSprite;

// Asked every frame, so a design chosen while the ring hangs shows at once.
void RingScore::onFrame() {
    if (!chosenDesignSprite) return;
    SpriteRenderer* outer = externalRingSprite.get();
    if (!outer) return;
    if (auto sprite = chosenDesignSprite()) outer->sprite = std::move(sprite);
}

void RingScore::onTriggerEnter(Collider& /*other*/) {
    // Asked on every entry; the earliest request wins, so the ring goes 5 s after the first.
    engine().destroyAfter(&gameObject(), 5);
    if (destroyed) return;
    destroyed = true;

    // Whatever entered, the ball's position decides: the ring is judged once.
    PlayerController* player = PlayerController::instance.get();
    GameObject* inner = internalRing.get();
    if (!player || !inner) return;
    float d = distance(inner->position(), player->gameObject().position());

    PlayerEmpower* empower = PlayerEmpower::instance.get();
    SoundsManager* sounds = SoundsManager::instance.get();
    Pass pass = judge(d);
    if (engine().tracing()) {
        const char* result = pass == Pass::smash ? "smash" : pass == Pass::outer ? "outer" : "miss";
        engine().trace("ring", {{"result", result}, {"distance", d}});
    }
    if (pass == Pass::smash) {
        inner->setActive(false);
        if (GameObject* fx = internalParticle.get()) fx->setActive(true);
        // The chain's points come with the empower step, not from the ring.
        if (empower) empower->IncreaseEmpower();
        if (sounds) sounds->PlayRingSmash();
        return;
    }

    if (empower) empower->ResetEmpower();
    if (pass == Pass::miss) return;
    if (sounds) sounds->PlayCollectRing();
    if (GameObject* outer = externalRing.get()) outer->setActive(false);
    if (GameObject* fx = externalParticle.get()) fx->setActive(true);
    if (GameEventsCollection* events = GameEventsCollection::instance.get())
        events->IncreasePoint(1);
    if (IncreaseText* popup = IncreaseText::instance.get()) popup->ActivateEffect(1);
}

void RingScore::remapRefs(const RefMap& map) {
    internalParticle.remap(map);
    externalParticle.remap(map);
    internalRing.remap(map);
    externalRing.remap(map);
    externalRingSprite.remap(map);
}

}  // namespace tvk
