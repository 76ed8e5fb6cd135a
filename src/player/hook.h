#pragma once

#include "platform/engine/component.h"

namespace tvk {

// The hook's trigger volume: whatever stays in it makes the ball catch.
class Hook : public Behaviour<Hook> {
  public:
    static Ref<Hook> current;

    void onCreate() override;
    void onTriggerStay(Collider& other) override;
};

}  // namespace tvk
