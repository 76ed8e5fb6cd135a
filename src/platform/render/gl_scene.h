#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/gl_camera.h"
#include "platform/render/renderers.h"

namespace tvk {

class Engine;

// Per-instance data as the shaders read it; plain floats so it uploads as it is.
struct MeshInstance {
    float position[3];
    float scale[3];
    float rotation[4];  // quaternion x, y, z, w
    float color[4];
    float extra[4];  // texture offset u, v; lit (0 or 1); unused
};

struct ParticleInstance {
    float center[3];
    float size;
    float color[4];
};

struct LineInstance {
    float a[3];
    float b[3];
    float width;
    float color[4];
};

// Instances that share a shape, a picture and a blend mode: one draw call.
struct MeshGroup {
    MeshShape shape = MeshShape::Box;
    // Empty: no texture. Points into the material's or sprite's own name, alive while the
    // frame is drawn; a copy would allocate every frame for names past the short-string size.
    std::string_view picture;
    bool blended = false;
    uint32_t first = 0, count = 0;
};

// One emitter's live particles: one draw call.
struct EmitterGroup {
    std::string_view picture;  // empty: the device's default particle picture; as above
    uint32_t first = 0, count = 0;
};

// What the world looks like in one frame, gathered from the scene before any GL call.
struct SceneFrame {
    std::vector<MeshInstance> meshes;
    std::vector<MeshGroup> meshGroups;  // opaque groups first, then blended ones
    std::vector<ParticleInstance> particles;
    std::vector<EmitterGroup> emitters;
    std::vector<LineInstance> lines;
    // The pictures that the scene's shapes, sprites and emitters name, in view or not, each
    // once: the device loads a picture in the frame its object is made or shown, not in the
    // first frame that the object scrolls into view. Views of the names, as in a group.
    std::vector<std::string_view> pictures;

    SceneFrame();
    void clear();
};

// Gathers the active renderers, sprites, emitters and lines of the scene on the layers that
// `layerMask` holds (bit n: layer n). Blended instances within a group run back to front
// as seen from `view`.
void collectScene(const Engine& engine, const CameraView& view, SceneFrame& out,
                  uint32_t layerMask = 0xffffffffu);

// The picture a material or sprite names: its texture's name, else the sprite's own.
const std::string* pictureName(const Material& material);
const std::string* pictureName(const Sprite* sprite);

}  // namespace tvk
