#pragma once

#include "platform/engine/component.h"

namespace tvk {

class TextLabel;

// The count shown before a stopped run goes on: 3, 2, 1, then the clock runs again at the
// pace the run had. The clock stays stopped meanwhile, so a finger put back down during the
// count is what the first physics step sees.
//
// Scene: on the in-game display's root object; `countText` a large label of it, inactive
// while no count runs.
class ResumeCountdown : public Behaviour<ResumeCountdown> {
  public:
    static Ref<ResumeCountdown> instance;

    Ref<TextLabel> countText;
    float seconds = 3;  // real seconds the count lasts, one number each

    void onCreate() override;
    void onFrame() override;
    void onDisable() override;
    void remapRefs(const RefMap& map) override;

    // Starts the count that ends by setting the time scale to `timeScale`. False, and
    // nothing started, while the display is not shown: the caller sets the scale itself.
    bool Begin(float timeScale);
    // Stops a running count; the scale it would have set, or `otherwise` if none runs.
    float Cancel(float otherwise);
    bool running() const { return running_; }

  private:
    void show(bool visible);

    bool running_ = false;
    float remaining_ = 0;
    float target_ = 1;
};

}  // namespace tvk
