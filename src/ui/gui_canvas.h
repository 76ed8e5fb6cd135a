#pragma once

#include <vector>

#include "platform/engine/component.h"

namespace tvk {

class Button;
class GUIElement;

// Sits on a screen's root object. Each time that object becomes active it switches the
// screen's buttons on and starts the appearance of its elements; `deactivateCanvas` lets the
// elements disappear before the object is switched off.
//
// Scene: the component on the screen's root object, `secondsToWaitBeforeDeactivating`, and
// GUIElements on the root and its descendants. Only elements on objects that are active when
// the canvas is created are animated, for as long as the canvas lives.
class GUICanvas : public Behaviour<GUICanvas> {
  public:
    float secondsToWaitBeforeDeactivating = 0;

    void onCreate() override;
    void onEnable() override;
    void remapRefs(const RefMap& map) override;

    void activateCanvas();
    void deactivateCanvas();
    void spawnCanvasElements();
    void activateCanvasButtons();
    void deactivateCanvasButtons();
    void disableAllSpawnEffects();
    void disableAllDisappearEffects();

  private:
    void enablingSequence();
    void setButtonsInteractable(bool interactable);
    Routine deactivation();

    std::vector<Ref<GUIElement>> guiElements;
};

}  // namespace tvk
