#pragma once

#include <string>
#include <string_view>

#include "platform/engine/component.h"

namespace tvk {

// `value` in decimal with `separator` between each group of three digits: 1243 -> "1,243".
std::string groupDigits(long long value, std::string_view separator);
// `text` with its "{n}" replaced by `number`.
std::string withNumber(std::string_view text, std::string_view number);

// Shares a capture of the screen with the game's text. Once the ball has died, the capture is
// the world as it was in that frame, with the run's distance on the in-game display, and
// the text says what the run reached.
//
// Scene: any object; `shareMessage`.
class ShareManager : public Behaviour<ShareManager> {
  public:
    static Ref<ShareManager> instance;

    std::string shareMessage;  // the text shared with the capture before any run has ended

    void onCreate() override;
    void onFrame() override;
    // Ignored while a share is still being made, so a double tap shares once.
    void share();
    // What a share says now: the run's distance (and the best, when this run was not it) in
    // the interface language, once the ball has died; `shareMessage` before.
    std::string message() const;
    // Shares `text` with the capture; it ends once the picture is written.
    Routine ShareRoutine(std::string text);

  private:
    bool sharing_ = false;    // a share asked for and not yet answered
    bool deathHeld_ = false;  // the frame of the death is kept for the shares
};

}  // namespace tvk
