#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/random.h"
#include "platform/engine/component.h"

namespace tvk {

class TextLabel;

// The settings card: sound, music, vibration, reduced motion, the interface language and the
// name the player goes by on the board, each saved as soon as it changes. It opens over the
// main menu or the pause screen and takes every press while it is up; closing it leaves
// that screen as it was.
//
// Scene: the card's root object "SettingsGUI", inactive at start, carrying this component
// (reached through GUIManager.settingsGUI);
// the value labels below, each the caption of its button (the name's, a plain text).
// Buttons: sound -> OnSoundButtonClick, music -> OnMusicButtonClick, vibration ->
// OnVibrationButtonClick, reduced motion -> OnReducedMotionButtonClick, language ->
// OnLanguageButtonClick, new name -> OnNewNameButtonClick, close -> OnCloseButtonClick.
// While it is up, typed text edits the name.
class SettingsGUI : public Behaviour<SettingsGUI> {
  public:
    Ref<TextLabel> soundValue;
    Ref<TextLabel> musicValue;
    Ref<TextLabel> vibrationValue;
    Ref<TextLabel> reducedMotionValue;
    Ref<TextLabel> languageValue;
    Ref<TextLabel> nameValue;

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    void Activate();
    void Deactivate();
    bool shown() const;

    void OnSoundButtonClick();
    void OnMusicButtonClick();
    void OnVibrationButtonClick();
    void OnReducedMotionButtonClick();
    // The next choice: the device's language, then the eleven in the game's order.
    void OnLanguageButtonClick();
    void OnNewNameButtonClick();
    void OnCloseButtonClick();

    // Text typed into the name (UTF-8, '\b' erasing one character). A name that is valid
    // after the edit is saved at once; one that is not (emptied, say) is shown as typed and
    // the saved name stays until it is valid again.
    void TypeName(std::string_view typed);
    const std::string& nameShown() const { return name_; }

    // Where fresh names are drawn from: a stream of its own, so no run's world changes.
    void seedNames(uint64_t seed) {
        names_.seed(seed);
        namesSeeded_ = true;
    }

  private:
    void showValues();
    void applyLanguage();

    std::string name_;  // as typed, shown on the card
    SeededRandom names_;
    bool namesSeeded_ = false;
};

}  // namespace tvk
