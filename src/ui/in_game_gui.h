#pragma once

#include <string>

#include "platform/engine/component.h"

namespace tvk {

class TextLabel;

// The display during a run: distance and special points.
class InGameGUI : public Behaviour<InGameGUI> {
  public:
    static Ref<InGameGUI> instance;

    Ref<TextLabel> scoreText;
    Ref<TextLabel> specialPointsText;

    void onCreate() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    // The run distance with one decimal.
    static std::string formatDistance(float distance);
};

}  // namespace tvk
