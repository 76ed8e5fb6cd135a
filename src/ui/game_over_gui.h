#pragma once

#include "platform/engine/component.h"

namespace tvk {

class TextLabel;
class Button;

// The results of the run, and Play to start again.
class GameOverGUI : public Behaviour<GameOverGUI> {
  public:
    static Ref<GameOverGUI> instance;

    Ref<TextLabel> scoreText;
    Ref<TextLabel> highScoreText;
    Ref<TextLabel> diamondText;
    Ref<Button> GetCoinButton;

    void onCreate() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    void OnPlayButtonClick();
    void Deactivate();
};

}  // namespace tvk
