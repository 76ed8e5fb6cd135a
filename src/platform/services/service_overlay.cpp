/*
 * Ties one drawn object to a turn on the screen. object_ reads null once the engine has destroyed
 * the object, so each use checks it first, and showing the object and holding the turn are
 * separate steps for the caller to pair.
 */
#include "platform/services/service_overlay.h"

#include <utility>

#include "platform/engine/engine.h"
#include "platform/ui/overlay_parts.h"

namespace tvk {

ServiceOverlay::~ServiceOverlay() {
    if (GameObject* o = object_.get()) engine_.destroy(o);
    giveBackTurn();
}

GameObject* ServiceOverlay::object() const {
    return object_.get();
}

GameObject* ServiceOverlay::build(const char* name, int sortOrder, bool fullScreen) {
    GameObject* root = overlay_parts::overlay(engine_, name, sortOrder, fullScreen);
    adopt(root);
    return root;
}

void ServiceOverlay::adopt(GameObject* root) {
    // Adopting the object already held must not destroy it.
    if (GameObject* old = object_.get(); old && old != root) engine_.destroy(old);
    object_ = root;
}

void ServiceOverlay::show() {
    if (GameObject* o = object_.get()) o->setActive(true);
}

void ServiceOverlay::hide() {
    if (GameObject* o = object_.get()) o->setActive(false);
}

void ServiceOverlay::requestTurn(std::function<void()> start) {
    OverlayTurns* turns = engine_.services().find<OverlayTurns>();
    if (!turns) {
        start();
        return;
    }
    // `start` may run inside request(), before turn_ holds the ticket.
    turn_ = turns->request(std::move(start));
}

void ServiceOverlay::giveBackTurn() {
    OverlayTurns::Ticket t = turn_;
    // Cleared before done(), so hasTurn() is already false if the next overlay starts from there.
    turn_ = 0;
    if (OverlayTurns* turns = engine_.services().find<OverlayTurns>()) turns->done(t);
}

}  // namespace tvk
