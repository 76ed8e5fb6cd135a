#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/component.h"

namespace tvk {

// Sends the player to the game's social page, thanks them, and records the like and when.
// The like is not confirmed: it is recorded 2 seconds of game time after the page opens.
// One instance lives for the whole launch.
//
// Scene: its own object; `facebookURL`.
class FBLikeToUnlock : public Behaviour<FBLikeToUnlock> {
  public:
    static Ref<FBLikeToUnlock> instance;

    std::string facebookURL;  // the game's social page

    void onCreate() override;
    void onStart() override;

    // `pageFailed` runs when the page could not be opened (the like is recorded all the same).
    void LikePage(std::function<void()> pageFailed = {});
    Routine LikePageRoutine(std::function<void()> pageFailed = {});
    void SetPageLiked();
    bool Liked();
    int32_t GetPageLikedDate();
    // Whole seconds since 1970-01-01 UTC, the fraction dropped.
    int32_t GetCurrentTime();

    const std::string& likedKey() const { return likedKey_; }
    // Whether the hour without ads that a like earns is running, as last checked.
    bool adFree() const { return adFree_; }

  private:
    Routine AdFreeCheckRoutine();

    std::string likedKey_ = "FACEBOOKLIKED";
    std::string likedDateKey_ = "FACEBOOKLIKEDDATE";
    bool adFree_ = false;
    bool liking_ = false;  // the page is open and the thanks not yet shown
};

}  // namespace tvk
