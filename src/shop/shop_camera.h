#pragma once

#include "platform/engine/component.h"

namespace tvk {

class Camera;

// The camera that shows the row of designs while the shop is open.
//
// Scene: the component beside a Camera that sees only the shop's layer, drawn above the
// main camera and switched off until the shop opens.
class ShopCamera : public Behaviour<ShopCamera> {
  public:
    static Ref<ShopCamera> instance;

    Ref<Camera> currentCamera;  // the camera on its own object

    void onCreate() override;
    void remapRefs(const RefMap& map) override { currentCamera.remap(map); }

    void CameraActive(bool active);
};

}  // namespace tvk
