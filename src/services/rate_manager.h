#pragma once

#include <string>

#include "platform/engine/component.h"

namespace tvk {

// Holds the store page; the main menu's rate button opens the same address.
//
// Scene: any object; `androidAppStoreUrl`.
class RateManager : public Behaviour<RateManager> {
  public:
    static Ref<RateManager> instance;

    std::string androidAppStoreUrl;  // the game's store page

    void onCreate() override;
    void rateGame();
};

}  // namespace tvk
