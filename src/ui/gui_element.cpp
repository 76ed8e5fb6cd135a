#include "ui/gui_element.h"

#include "platform/engine/engine.h"
#include "platform/ui/widgets.h"
#include "ui/gui_effect.h"

namespace tvk {

void GUIElement::onCreate() {
    canvasRenderer = gameObject().getComponent<CanvasRenderer>();
    if (CanvasRenderer* r = canvasRenderer.get()) originalAlpha = r->GetAlpha();
}

void GUIElement::onDisable() {
    for (const Ref<GUIEffect>& fx : spawnEffects) {
        if (fx) fx->reset();
    }
    for (const Ref<GUIEffect>& fx : disappearEffects) {
        if (fx) fx->reset();
    }
}

void GUIElement::remapRefs(const RefMap& map) {
    for (Ref<GUIEffect>& fx : spawnEffects)
        fx.remap(map);
    for (Ref<GUIEffect>& fx : disappearEffects)
        fx.remap(map);
    canvasRenderer.remap(map);
}

// Runs on the canvas, so this element may be destroyed at any wait.
Routine GUIElement::spawn() {
    Ref<GUIElement> self = this;
    Engine& engine = gameObject().engine();
    canvasRenderer = gameObject().getComponent<CanvasRenderer>();
    // An element hidden by a disappearance would otherwise stay invisible on every later
    // showing of its screen.
    if (hiddenByDisappear_) {
        if (CanvasRenderer* r = canvasRenderer.get()) r->SetAlpha(originalAlpha);
        hiddenByDisappear_ = false;
    }
    co_await waitSeconds(secondsToWaitToStart);
    for (size_t i = 0; self && i < spawnEffects.size(); ++i) {
        GUIEffect* fx = spawnEffects[i].get();
        if (!fx) continue;
        fx->Initialize();
        RoutineId started = startRoutine(fx->startEffect());
        // Checked at the end of the frame: a start routine that ends in the frame pass hands
        // over to the next effect within that frame.
        while (engine.scheduler().running(started))
            co_await waitEndOfFrame();
    }
}

void GUIElement::disappear() {
    if (disappearEffects.empty()) {
        if (CanvasRenderer* r = canvasRenderer.get()) {
            r->SetAlpha(0);
            hiddenByDisappear_ = true;
        }
        return;
    }
    for (const Ref<GUIEffect>& fx : disappearEffects) {
        if (GUIEffect* effect = fx.get()) startRoutine(effect->startEffect());
    }
}

}  // namespace tvk
