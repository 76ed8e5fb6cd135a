#include "world/ring_score.h"

#include <cmath>

#include "audio/sounds_manager.h"
#include "game/game_events_collection.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/renderers.h"
#include "player/player_controller.h"
#include "player/player_empower.h"
#include "shop/shop_handler.h"
#include "shop/shop_item.h"
#include "ui/increase_text.h"

namespace tvk {

// Asked every frame, so a design chosen while the ring hangs shows at once. Without a shop
// (or a chosen design with a picture) the outer ring keeps the template's picture.
void RingScore::onFrame() {
    ShopHandler* shop = ShopHandler::instance.get();
    ShopItem* design = shop ? shop->shopItemToUse.get() : nullptr;
    SpriteRenderer* chosen = design ? design->sprite.get() : nullptr;
    SpriteRenderer* outer = externalRingSprite.get();
    if (outer && chosen && chosen->sprite && outer->sprite != chosen->sprite)
        outer->sprite = chosen->sprite;
}

void RingScore::onStart() {
    // A ring without its trigger volume has no extent to be crossed in.
    if (gameObject().getComponent<BoxCollider>()) startRoutine(watchCrossing());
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
    Judge(distance(inner->position(), player->gameObject().position()));
}

bool RingScore::sample(Side& out) const {
    PlayerController* player = PlayerController::instance.get();
    GameObject* inner = internalRing.get();
    if (!player || !inner) return false;
    // The plane of play is x-y: the ring's blade is its own y axis seen in that plane. Most
    // rings never turn, so the normal is worked out again only for a new rotation.
    Quat rotation = gameObject().rotation();
    if (!normalKnown_ || !(rotation == normalFor_)) {
        Vec3 n = rotation.rotate({1, 0, 0});
        float length = std::hypot(n.x, n.y);
        normalFlat_ = length < 1e-6f;
        if (!normalFlat_) normal_ = {n.x / length, n.y / length, 0};
        normalFor_ = rotation;
        normalKnown_ = true;
    }
    if (normalFlat_) return false;
    Vec3 normal = normal_;
    Vec3 rel = player->gameObject().position() - inner->position();
    out.across = rel.x * normal.x + rel.y * normal.y;
    out.along = rel.y * normal.x - rel.x * normal.y;
    out.depth = rel.z;
    return true;
}

// The trigger volume alone is tested only at the end of each physics step, and a fast ball
// jumps over a thin one. Here each step's path, from where the ball stood after the step
// before to where it stands now (both relative to the ring, which may move), is tested
// against the ring's plane; the crossing point decides, within the volume's height.
Routine RingScore::watchCrossing() {
    Side last;
    bool known = sample(last);
    for (;;) {
        co_await waitPhysicsStep();
        Side now;
        if (!sample(now)) {
            known = false;
            continue;
        }
        if (known && !destroyed && (last.across < 0) != (now.across < 0)) {
            float k = last.across / (last.across - now.across);
            float along = last.along + (now.along - last.along) * k;
            float depth = last.depth + (now.depth - last.depth) * k;
            const auto* box = gameObject().getComponent<BoxCollider>();
            float halfHeight = box ? 0.5f * box->size().y * gameObject().lossyScale().y : 0;
            if (std::abs(along) <= halfHeight) {
                engine().destroyAfter(&gameObject(), 5);
                destroyed = true;
                Judge(std::hypot(along, depth));
            }
        }
        last = now;
        known = true;
    }
}

void RingScore::Judge(float d) {
    GameObject* inner = internalRing.get();
    PlayerEmpower* empower = PlayerEmpower::instance.get();
    SoundsManager* sounds = SoundsManager::instance.get();
    Pass pass = judge(d);
    smashes += pass == Pass::smash;
    outerPasses += pass == Pass::outer;
    if (engine().tracing()) {
        const char* result = pass == Pass::smash ? "smash" : pass == Pass::outer ? "outer" : "miss";
        engine().trace("ring", {{"result", result}, {"distance", d}});
    }
    if (pass == Pass::smash) {
        if (inner) inner->setActive(false);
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
