#pragma once

#include "platform/engine/component.h"

namespace tvk {

// A gate that answers yes at most once per 60 seconds of the device's clock, across
// launches. Nothing in the game asks it yet; it is there for whoever spaces out ads.
//
// Scene: any object; no fields.
class OneMinuteAd : public Behaviour<OneMinuteAd> {
  public:
    // The moment of the last yes, in the stored date form.
    static constexpr const char* kLastYesKey = "sysString";

    bool showAd();
};

}  // namespace tvk
