#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/render/material.h"

namespace tvk {

// A text on a screen. With a localization key, its text follows the current language.
class TextLabel : public Behaviour<TextLabel> {
  public:
    std::string text;
    std::string localizationKey;  // empty: the text is set by code
    Rgba color{1, 1, 1, 1};
    float fontSize = 32;  // pixels at the reference resolution

    TextLabel() = default;
    TextLabel(const TextLabel& o)
        : Behaviour(o),
          text(o.text),
          localizationKey(o.localizationKey),
          color(o.color),
          fontSize(o.fontSize) {}

    void onCreate() override;
    void onDestroy() override;
    // Takes the current language's text for `localizationKey`.
    void refresh();

  private:
    int subscription_ = -1;
};

class Image : public Behaviour<Image> {
  public:
    std::shared_ptr<const Sprite> sprite;
    Rgba color{1, 1, 1, 1};
};

// A button runs its click actions when pressed while interactable.
class Button : public Behaviour<Button> {
  public:
    bool interactable = true;
    std::vector<std::function<void()>> onClick;

    void addListener(std::function<void()> action) { onClick.push_back(std::move(action)); }
    // What a press does: the actions run in order, unless the button is switched off.
    void click();
};

// Plays the named clip of a screen element; the UI layer animates what it names.
class AnimationPlayer : public Behaviour<AnimationPlayer> {
  public:
    std::string clip;
    float clipLength = 1;

    void play() {
        playing_ = true;
        elapsed_ = 0;
        ++plays_;
    }
    bool isPlaying() const { return playing_; }
    float elapsed() const { return elapsed_; }
    int plays() const { return plays_; }
    void onFrame() override;

  private:
    bool playing_ = false;
    float elapsed_ = 0;
    int plays_ = 0;
};

}  // namespace tvk
