#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/math.h"

namespace tvk {

// A picture known by name; the drawing device turns it into a texture.
struct Texture {
    std::string name;
};

// A sprite: a picture with a name, shared by every renderer that shows it.
struct Sprite {
    std::string name;
    std::shared_ptr<const Texture> texture;
    // The part of the picture shown on screen, as fractions from its top left; the UI layer
    // uses it, so that several images can share one sheet and draw as one batch.
    Vec2 uvMin{0, 0};
    Vec2 uvMax{1, 1};
};

struct Material {
    std::string name;
    Rgba color{1, 1, 1, 1};
    std::shared_ptr<const Texture> mainTexture;
    Vec2 mainTextureOffset{};
    bool lit = true;

    // The main texture is the only one we have; other names are ignored.
    void setTextureOffset(std::string_view property, Vec2 offset) {
        if (property == "_MainTex") mainTextureOffset = offset;
    }
};

}  // namespace tvk
