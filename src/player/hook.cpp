#include "player/hook.h"

#include "player/player_controller.h"

namespace tvk {

Ref<Hook> Hook::current;

void Hook::onCreate() {
    current = this;
}

// What the hook may meet is the scene's collision layers' business, not the hook's.
void Hook::onTriggerStay(Collider& /*other*/) {
    PlayerController* player = PlayerController::instance.get();
    if (player && player->canUseHook) player->AttachHook(true);
}

}  // namespace tvk
