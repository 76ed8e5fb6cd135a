#include "scene/smash_feel_scene.h"

#include "audio/sounds_manager.h"
#include "game/smash_feel.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"
#include "scene/layout.h"
#include "scene/screen_kit.h"
#include "ui/increase_text.h"

namespace tvk {
namespace {

using namespace screen_kit;

// Over the whole window, the banner's strip too: the world behind it flashes and dims alike.
Image* fullScreen(Engine& e, const char* name, int sortOrder, Rgba color) {
    ScreenBuilder b(e);
    GameObject* panel = b.panel("Panel", color);
    GameObject* root = b.screen(name, sortOrder, false);
    Canvas* canvas = root->getComponent<Canvas>();
    canvas->clearOfBanner = false;
    canvas->navigable = false;
    panel->setActive(false);  // the feel shows it when used
    return panel->getComponent<Image>();
}

RectTransform* placeAt(GameObject* o, Place p) {
    auto* rect = o->getComponent<RectTransform>();
    if (!rect) rect = o->addComponent<RectTransform>();
    RectPlacement at = placement(p);
    rect->anchorMin = at.anchorMin;
    rect->anchorMax = at.anchorMax;
    rect->pivot = at.pivot;
    rect->anchoredPosition = at.anchoredPosition;
    rect->sizeDelta = at.sizeDelta;
    rect->landscape.reset();
    return rect;
}

// The pop-up's points and message move onto one part that stands over the ball: the points
// leave the screen's root, which always covers the whole window.
void popupAtTheBall(Engine& e) {
    GameObject* root = e.find("IncreaseText");
    IncreaseText* popup = root ? root->getComponent<IncreaseText>() : nullptr;
    TextLabel* points = root ? root->getComponent<TextLabel>() : nullptr;
    TextLabel* message = popup ? popup->messageText.get() : nullptr;
    if (!popup || !points || !message) return;

    GameObject* place = e.createObject("Popup", root);
    place->setLayer(layout::kLayerUI);
    place->addComponent<CanvasRenderer>();
    // No wider than the points' plate with a margin, so that near a side of a narrow window
    // the points stay over the ball; a longer message wraps.
    RectTransform* rect = placeAt(place, {{0.5f, 0.65f}, {640, 270}});
    // Its bottom a little over the ball's centre, clear of the ball and its fire.
    rect->pivot = {0.5f, 0};
    rect->anchoredPosition = {0, 70};

    GameObject* shown = e.createObject("PointsText", place);
    shown->setLayer(layout::kLayerUI);
    shown->addComponent<CanvasRenderer>();
    placeAt(shown, {{0.5f, 0}, {600, 160}, {0, 80}});
    shown->addComponent<TextLabel>(*points);
    root->removeComponent(points);

    message->gameObject().setParent(place, false);
    placeAt(&message->gameObject(), {{0.5f, 1}, {640, 90}, {0, -45}});
    popup->place = rect;
}

}  // namespace

void buildSmashFeel(Engine& engine) {
    auto* feel = engine.createObject("SmashFeel")->addComponent<SmashFeel>();
    // Under the in-game display (0), whose numbers stay readable through it.
    feel->flash = fullScreen(engine, "SmashFlash", -1, {1, 1, 1, 0});
    // Under the game-over screen (15), whose own backdrop takes over from it.
    feel->dim = fullScreen(engine, "DeathDim", 14, {0.07f, 0.05f, 0.13f, 0});
    popupAtTheBall(engine);
    if (GameObject* sounds = engine.find("SoundsManager")) {
        if (auto* manager = sounds->getComponent<SoundsManager>()) manager->pitchFollowsPlay = true;
    }
}

}  // namespace tvk
