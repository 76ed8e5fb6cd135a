/*
 * Opens the configured store page through the shared address opener, without hearing whether it
 * opened.
 */
#include "services/rate_manager.h"

#include "services/open_address.h"

namespace tvk {

Ref<RateManager> RateManager::instance;

void RateManager::onCreate() {
    instance = this;
}

void RateManager::rateGame() {
    openAddress(engine(), androidAppStoreUrl);
}

}  // namespace tvk
