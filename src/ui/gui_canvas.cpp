#include "ui/gui_canvas.h"

#include "platform/engine/engine.h"
#include "platform/ui/widgets.h"
#include "ui/gui_effect.h"
#include "ui/gui_element.h"

namespace tvk {

namespace {

// Hierarchy order, own object first. The canvas's hooks run while its object is being
// switched on and before its children are, so an object counts as active by its own flag:
// the subtree below an inactive object is skipped.
template <class T, class Visit>
void forEachActive(GameObject& object, const Visit& visit) {
    if (!object.activeSelf()) return;
    for (const auto& c : object.components()) {
        if (auto* t = componentCast<T>(c.get()); t && t->alive()) visit(*t);
    }
    for (GameObject* child : object.children()) {
        if (child->alive()) forEachActive<T>(*child, visit);
    }
}

void stopEffects(const std::vector<Ref<GUIEffect>>& effects) {
    for (const Ref<GUIEffect>& fx : effects) {
        if (fx) fx->setExecuting(false);
    }
}

}  // namespace

void GUICanvas::onCreate() {
    guiElements.clear();
    forEachActive<GUIElement>(gameObject(), [this](GUIElement& e) { guiElements.push_back(&e); });
}

void GUICanvas::onEnable() {
    enablingSequence();
}

void GUICanvas::remapRefs(const RefMap& map) {
    for (Ref<GUIElement>& e : guiElements)
        e.remap(map);
}

void GUICanvas::enablingSequence() {
    disableAllDisappearEffects();
    spawnCanvasElements();
}

// Activating an inactive canvas has already run the sequence once; it runs again here, so
// each element starts two appearance routines in this frame.
void GUICanvas::activateCanvas() {
    Ref<GUICanvas> self = this;
    gameObject().setActive(true);
    if (self) enablingSequence();
}

void GUICanvas::deactivateCanvas() {
    startRoutine(deactivation());
}

void GUICanvas::spawnCanvasElements() {
    activateCanvasButtons();
    for (size_t i = 0; i < guiElements.size(); ++i) {
        if (GUIElement* e = guiElements[i].get()) startRoutine(e->spawn());
    }
}

void GUICanvas::activateCanvasButtons() {
    setButtonsInteractable(true);
}

void GUICanvas::deactivateCanvasButtons() {
    setButtonsInteractable(false);
}

// Looked up each time: buttons come and go with the objects the screens switch.
void GUICanvas::setButtonsInteractable(bool interactable) {
    forEachActive<Button>(gameObject(),
                          [interactable](Button& b) { b.interactable = interactable; });
}

void GUICanvas::disableAllSpawnEffects() {
    for (const Ref<GUIElement>& e : guiElements) {
        if (e) stopEffects(e->spawnEffects);
    }
}

void GUICanvas::disableAllDisappearEffects() {
    for (const Ref<GUIElement>& e : guiElements) {
        if (e) stopEffects(e->disappearEffects);
    }
}

// Not cancelled by a new activation: the object goes inactive when the wait ends.
Routine GUICanvas::deactivation() {
    deactivateCanvasButtons();
    // Clears the flags only; an appearance routine still running may start its next effect.
    disableAllSpawnEffects();
    for (size_t i = 0; i < guiElements.size(); ++i) {
        if (GUIElement* e = guiElements[i].get()) e->disappear();
    }
    co_await waitSeconds(secondsToWaitBeforeDeactivating);
    gameObject().setActive(false);
}

}  // namespace tvk
