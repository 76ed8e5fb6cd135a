#include "scene/game_scene.h"

#include "platform/render/renderers.h"

namespace tvk {

void buildGameScene(Engine& engine) {
    GameObject* camera = engine.createObject("Main Camera");
    camera->setTag("MainCamera");
    camera->addComponent<Camera>();
    engine.createObject("Environment")->addComponent<RenderSettings>();
}

}  // namespace tvk
