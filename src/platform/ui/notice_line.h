#pragma once

#include <string>

#include "platform/engine/component.h"

namespace tvk {

// A short line that tells the player something for a moment (a refusal, a failure), then
// goes. It sits on the object of a TextLabel, which is inactive while nothing is told; the
// time is real time, so a notice goes even while the game's clock stands still.
class NoticeLine : public Behaviour<NoticeLine> {
  public:
    float seconds = 2;         // how long a notice stays, fade included
    float fadeSeconds = 0.3f;  // the last part of it, over which it fades out
    Ref<GameObject> covers;    // what the line lies over: hidden while a notice is up

    // Shows `text` from now on for `seconds`, over any notice still up.
    void show(std::string text);
    bool showing() const;
    const std::string& text() const;

    void onFrame() override;
    void remapRefs(const RefMap& map) override { covers.remap(map); }

  private:
    void setAlpha(float alpha);

    float left_ = 0;  // real seconds the notice has still to stay
};

}  // namespace tvk
