#pragma once

#include "platform/engine/component.h"

namespace tvk {

class TextLabel;

// A call-to-action label that breathes (shrinks by 0.1 and grows back), on a button that
// removes itself once the player has liked the game's page.
//
// Scene: on the like button's object; `descriptionText`, the label to animate, and a
// positive `animationVelocity` (scale units per second).
class LikeUsButton : public Behaviour<LikeUsButton> {
  public:
    Ref<TextLabel> descriptionText;
    float animationVelocity = 0;

    void onStart() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    // The page-like flag. It moves to the page-like flow's own key once that flow exists.
    static constexpr const char* kLikedPrefsKey = "FACEBOOKLIKED";

  private:
    Routine breathe();
};

}  // namespace tvk
