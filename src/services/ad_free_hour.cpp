/*
 * Works out from two stored numbers and the clock whether the hour is still running.
 */
#include "services/ad_free_hour.h"

#include "platform/core/clock.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"

namespace tvk {

bool adFreeHourActive(Engine& engine) {
    Services& s = engine.services();
    if (!s.prefs || !s.clock) return false;
    if (s.prefs->getInt(kLikedKey) == 0) return false;
    int64_t elapsed = s.clock->utcSeconds() - int64_t(s.prefs->getInt(kLikedDateKey));
    // 3599 seconds after the like still counts; 3600 does not.
    return elapsed >= 0 && elapsed < kAdFreeSeconds;
}

}  // namespace tvk
