#include "services/fb_like_to_unlock.h"

#include <cmath>
#include <memory>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/engine/one_per_launch.h"
#include "platform/prefs/prefs_store.h"
#include "platform/services/dialog_service.h"
#include "services/ad_free_hour.h"
#include "services/open_address.h"

namespace tvk {

Ref<FBLikeToUnlock> FBLikeToUnlock::instance;

void FBLikeToUnlock::onCreate() {
    keepFirstOfLaunch(instance, *this);
}

void FBLikeToUnlock::onStart() {
    startRoutine(AdFreeCheckRoutine());
}

// One like at a time: a press while the page is open and the thanks still to come (a double
// tap) would open the page again and thank twice.
void FBLikeToUnlock::LikePage(std::function<void()> pageFailed) {
    if (liking_) return;
    startRoutine(LikePageRoutine(std::move(pageFailed)));
}

Routine FBLikeToUnlock::LikePageRoutine(std::function<void()> pageFailed) {
    if (Liked()) {
        SetPageLiked();
        co_return;
    }
    liking_ = true;
    openAddress(engine(), facebookURL, [pageFailed](bool opened) {
        if (!opened && pageFailed) pageFailed();
    });
    co_await waitSeconds(2);
    liking_ = false;
    const char* title = "Thanks!";
    const char* text = "Thanks for liking our page! Enjoy the game without ads for one hour!";
    if (engine().tracing()) engine().trace("dialog", {{"kind", "message"}, {"answer", nullptr}});
    if (DialogService* dialogs = engine().services().find<DialogService>())
        dialogs->showMessage(title, text);
    SetPageLiked();
}

void FBLikeToUnlock::SetPageLiked() {
    // These keys must match kLikedKey and kLikedDateKey, or adFreeHourActive would not see the
    // like.
    engine().prefs().setInt(likedKey_, 1);
    engine().prefs().setInt(likedDateKey_, GetCurrentTime());
}

bool FBLikeToUnlock::Liked() {
    return engine().prefs().getInt(likedKey_) != 0;
}

int32_t FBLikeToUnlock::GetPageLikedDate() {
    return engine().prefs().getInt(likedDateKey_);
}

// Past 2038 the seconds no longer fit the stored 32 bits; they stop at the largest value
// instead of wrapping into the past.
int32_t FBLikeToUnlock::GetCurrentTime() {
    double seconds = double(engine().services().clock->utcMicroseconds()) / 1e6;
    // Rounds toward zero, so 1.9 gives 1. The range checks come before the cast because converting
    // a double that does not fit is undefined.
    seconds = std::trunc(seconds);
    if (seconds >= 2147483647.0) return INT32_MAX;
    if (seconds <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(seconds);
}

// Every 2 seconds of game time, for as long as the instance lives.
Routine FBLikeToUnlock::AdFreeCheckRoutine() {
    for (;;) {
        adFree_ = adFreeHourActive(engine());
        co_await waitSeconds(2);
    }
}

}  // namespace tvk
