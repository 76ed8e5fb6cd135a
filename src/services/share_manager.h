#pragma once

#include <string>

#include "platform/engine/component.h"

namespace tvk {

// Shares a capture of the screen as shown with the game's text.
//
// Scene: any object; `shareMessage`.
class ShareManager : public Behaviour<ShareManager> {
  public:
    static Ref<ShareManager> instance;

    std::string shareMessage;  // the text shared with the capture

    void onCreate() override;
    // Ignored while a share is still being made, so a double tap shares once.
    void share();
    // Shares `text` with the capture; it ends once the picture is written.
    Routine ShareRoutine(std::string text);

  private:
    bool sharing_ = false;  // a share asked for and not yet answered
};

}  // namespace tvk
