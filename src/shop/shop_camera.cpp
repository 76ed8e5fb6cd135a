/*
 * Finds the Camera on its own object at creation and lets the shop switch it on and off through
 * CameraActive.
 */
#include "shop/shop_camera.h"

#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"

namespace tvk {

Ref<ShopCamera> ShopCamera::instance;

void ShopCamera::onCreate() {
    instance = this;
    currentCamera = gameObject().getComponent<Camera>();
}

void ShopCamera::CameraActive(bool active) {
    if (Camera* camera = currentCamera.get()) camera->setEnabled(active);
}

}  // namespace tvk
