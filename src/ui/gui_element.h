#pragma once

#include <vector>

#include "platform/engine/component.h"

namespace tvk {

class CanvasRenderer;
class GUIEffect;

// A screen element that a GUICanvas animates: its spawn effects run one after another each
// time the screen appears, its disappear effects all at once when the screen is hidden.
//
// Scene: the component on the element's object, which also carries a CanvasRenderer; the
// delay `secondsToWaitToStart`; `spawnEffects` and `disappearEffects`, references to effect
// components (usually on the same object). Either list may be empty.
class GUIElement : public Behaviour<GUIElement> {
  public:
    float secondsToWaitToStart = 0;
    std::vector<Ref<GUIEffect>> spawnEffects;
    std::vector<Ref<GUIEffect>> disappearEffects;

    void onCreate() override;
    void onDisable() override;
    void remapRefs(const RefMap& map) override;

    // The appearance routine; the canvas starts it on itself.
    Routine spawn();
    void disappear();

  protected:
    float originalAlpha = 1;
    Ref<CanvasRenderer> canvasRenderer;

  private:
    bool hiddenByDisappear_ = false;
};

}  // namespace tvk
