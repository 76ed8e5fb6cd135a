#pragma once

#include <functional>

#include "platform/engine/object.h"
#include "platform/services/overlay_turns.h"

namespace tvk {

class Engine;
class GameObject;

// One overlay of an outside service: a banner, or a full-screen ad or video. It owns the
// object that draws it (none in a headless run, where nothing is drawn), shows and closes
// it, and holds its turn on the screen with the engine's overlay turns. The backend that
// draws builds the object on its first showing.
class ServiceOverlay {
  public:
    explicit ServiceOverlay(Engine& engine) : engine_(engine) {}
    // Gives its turn back and destroys its object.
    ~ServiceOverlay();
    ServiceOverlay(const ServiceOverlay&) = delete;
    ServiceOverlay& operator=(const ServiceOverlay&) = delete;

    Engine& engine() const { return engine_; }

    // The object that draws the overlay; null until it is built, or once the engine
    // has destroyed it with its scene.
    GameObject* object() const;
    // Builds the object: a canvas of its own at the root, above the game's screens at
    // `sortOrder`, kept across scene loads and off the screen until shown. A full-screen one
    // takes every press.
    GameObject* build(const char* name, int sortOrder, bool fullScreen);
    void adopt(GameObject* root);

    // Puts the object on the screen or takes it off; without one, nothing happens.
    void show();
    void hide();

    // Asks for the screen: `start` runs now when nothing else is up, else once this one's
    // turn comes; at once in an engine without overlay turns.
    void requestTurn(std::function<void()> start);
    // Whether a turn is asked for or held.
    bool hasTurn() const { return turn_ != 0; }
    // Off the screen, or no longer wanted: the next one may start.
    void giveBackTurn();

  private:
    Engine& engine_;
    Ref<GameObject> object_;
    OverlayTurns::Ticket turn_ = 0;
};

}  // namespace tvk
