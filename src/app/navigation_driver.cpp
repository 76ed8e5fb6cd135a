#include "app/navigation_driver.h"

#include "platform/engine/game_object.h"
#include "shop/shop_gui.h"
#include "shop/shop_handler.h"

namespace tvk {
namespace {

bool shopOpen() {
    ShopGUI* gui = ShopGUI::instance.get();
    return gui && gui->gameObject().activeInHierarchy() && ShopHandler::instance;
}

}  // namespace

void NavigationDriver::beforeFrame(Engine& engine, SdlWindow& window, const WindowEvents& ev) {
    // The focus shows for keyboard and gamepad players and hides again for a mouse or a finger.
    if (ev.pointerPressed) showFocus_ = false;
    if (ev.nav.used) showFocus_ = true;

    SdlGamepads::FacePresses face = window.gamepads().takeFacePresses();
    if (!window.gamepads().faceHeld()) padFinger_ = false;
    // Most frames bring no key or button at all: then nothing needs the screens' buttons.
    if (!ev.nav.used && !face.any) {
        window.pointer().setPadHeld(padFinger_);
        return;
    }
    focus_.refresh(engine, window.pixelWidth(), window.pixelHeight());
    const bool screenButtons = focus_.hasTargets();
    // A face button is the finger only when it went down where there is nothing to press,
    // so the press that started a run is not also the run's first touch.
    if (face.any && !screenButtons && window.gamepads().faceHeld()) padFinger_ = true;
    window.pointer().setPadHeld(padFinger_);
    if (!screenButtons) return;

    const bool shop = shopOpen() && !shopCovered_;
    for (int i = 0; i < ev.nav.moveCount; ++i) {
        FocusMove m = ev.nav.moves[size_t(i)];
        if (shop && (m == FocusMove::Left || m == FocusMove::Right)) {
            // In the shop, left and right step the carousel (the mouse wheel too, elsewhere).
            ShopHandler::instance->StepSelection(m == FocusMove::Right ? 1 : -1);
        } else {
            focus_.move(m);
        }
    }
    if (ev.nav.activate || (face.a && !padFinger_)) focus_.activate();
}

bool NavigationDriver::back(Engine& engine, int width, int height) {
    focus_.refresh(engine, width, height);
    return focus_.cancel();
}

void NavigationDriver::appendFocusRing(Engine& engine, int width, int height, UiDrawList& list) {
    if (!showFocus_) return;
    // Again after the frame: the screens may have changed while it ran.
    focus_.refresh(engine, width, height);
    if (!focus_.focused() && focus_.hasTargets()) focus_.move(FocusMove::Up);
    focus_.appendFocusRing(list);
}

}  // namespace tvk
