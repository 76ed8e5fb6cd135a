#pragma once

#include "platform/engine/component.h"

namespace tvk {

class RectTransform;

// Base of the timed effects that animate a screen element. An effect sits on the element it
// animates and is listed in that element's GUIElement lists; the element starts it.
//
// Scene: the component on the element's object, `secondsToWaitToStart` for the base start
// routine. A RectTransform on the same object is picked up by Initialize.
class GUIEffect : public Behaviour<GUIEffect> {
  public:
    float secondsToWaitToStart = 0;

    // Kept in this order: derived effects and scene code override them by slot.
    virtual Ref<RectTransform> rect() const { return rect_; }
    virtual void setRect(Ref<RectTransform> r) { rect_ = r; }
    virtual bool isExecuting() const { return executing_; }
    virtual void setExecuting(bool executing) { executing_ = executing; }
    virtual bool isFinished() const { return finished_; }
    virtual void setFinished(bool finished) { finished_ = finished; }
    void onCreate() override {}
    void onStart() override {}
    virtual void Initialize();
    virtual void EffectUpdate() {}
    // The start routine; the caller starts it (on the element) and may wait for it.
    virtual Routine startEffect();
    virtual void reset() {}
    virtual Routine effect();
    virtual Ref<RectTransform> getRect() const;

    // The per-frame step runs only while executing; disabling always stops it.
    void onFrame() final;
    void onDisable() final;
    void remapRefs(const RefMap& map) override;

  private:
    Ref<RectTransform> rect_;
    bool executing_ = false;
    bool finished_ = false;
};

}  // namespace tvk
