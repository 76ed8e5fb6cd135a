#pragma once

#include "platform/engine/component.h"

namespace tvk {

class LineRenderer;

// Draws the rope from its own object to the hook every frame.
class LineToHook : public Behaviour<LineToHook> {
  public:
    static Ref<LineToHook> instance;

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    LineRenderer* lineRenderer() const { return line.get(); }

  private:
    Ref<LineRenderer> line;
};

}  // namespace tvk
