/*
 * Turns the ball's first touch of a ground collider into the end of the run. The trigger callback
 * filters by layer and calls Die(), which switches off control, rope and looks, starts the
 * explosion, and reports the death last, when the scene already shows it.
 */
#include "player/player_death_controller.h"

#include "game/game_events_collection.h"
#include "platform/engine/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderers.h"
#include "player/line_to_hook.h"
#include "player/player_controller.h"

namespace tvk {

void PlayerDeathController::onCreate() {
    rigid = gameObject().getComponent<Rigidbody>();
    rend = gameObject().getComponent<Renderer>();
}

void PlayerDeathController::onTriggerEnter(Collider& other) {
    // A scene without a "Ground" layer has nothing that kills.
    int ground = LayerTable::nameToLayer("Ground");
    if (ground >= 0 && other.gameObject().layer() == ground) Die();
}

void PlayerDeathController::remapRefs(const RefMap& map) {
    haloParticle.remap(map);
    explosionParticle.remap(map);
    rigid.remap(map);
    rend.remap(map);
}

// The ball stays where it died, so the camera keeps looking at the explosion.
void PlayerDeathController::Die() {
    // Several pillars can be touched in turn; the flag lets the effects and the Death() event
    // happen once.
    if (isDead) return;
    isDead = true;
    if (Rigidbody* body = rigid.get()) body->setKinematic(true);
    if (PlayerController* player = PlayerController::instance.get()) player->setEnabled(false);
    if (LineToHook* rope = LineToHook::instance.get()) rope->gameObject().setActive(false);
    // The renderer is switched off, not the ball object, because the explosion is that object's
    // child.
    if (Renderer* r = rend.get()) r->setEnabled(false);
    if (GameObject* halo = haloParticle.get()) halo->setActive(false);
    if (GameObject* explosion = explosionParticle.get()) explosion->setActive(true);
    if (GameEventsCollection* events = GameEventsCollection::instance.get()) events->Death();
}

}  // namespace tvk
