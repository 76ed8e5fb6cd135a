#pragma once

#include "platform/engine/component.h"

namespace tvk {

class LineRenderer;

// Draws the rope from its own object to the hook every frame.
class LineToHook : public Behaviour<LineToHook> {
  public:
    static Ref<LineToHook> instance;

    // A wider, darker line drawn just behind the rope, so that it stands out from a light
    // sky as well as from dark pillars; none for a bare rope.
    Ref<LineRenderer> outline;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    LineRenderer* lineRenderer() const { return line.get(); }
    LineRenderer* outlineRenderer() const { return outline.get(); }

  private:
    Ref<LineRenderer> line;
};

}  // namespace tvk
