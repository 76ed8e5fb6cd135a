#pragma once

#include <string>

#include "platform/engine/component.h"

namespace tvk {

class TextLabel;

// The main menu: best score, games played, and the Play button.
class MainMenuGUI : public Behaviour<MainMenuGUI> {
  public:
    static Ref<MainMenuGUI> instance;

    Ref<TextLabel> highscoreText;
    Ref<TextLabel> gamesPlayedText;

    void onCreate() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    void OnPlayButtonClick();

  private:
    std::string originalHighScoreText;
    std::string originalGamesPlayedText;
};

}  // namespace tvk
