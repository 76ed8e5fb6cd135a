#include "platform/render/gl_textures.h"

#include <algorithm>
#include <vector>

namespace tvk {

namespace {

// World pictures are turned upside down so that v = 0 is the bottom of the picture, the
// way the shapes' texture coordinates run; UI images keep v = 0 at the top.
GLuint upload(GLuint texture, const PixelImage& image, bool world) {
    if (!texture) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const size_t row = size_t(image.width) * 4;
    if (world) {
        std::vector<uint8_t> flipped(row * size_t(image.height));
        for (int y = 0; y < image.height; ++y) {
            const uint8_t* src = image.rgba.data() + row * size_t(image.height - 1 - y);
            std::copy(src, src + row, flipped.data() + row * size_t(y));
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, flipped.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}

}  // namespace

bool usableImage(const PixelImage& image, int maxSize) {
    if (image.width <= 0 || image.height <= 0) return false;
    if (image.width > maxSize || image.height > maxSize) return false;
    return image.rgba.size() >= size_t(image.width) * size_t(image.height) * 4;
}

GlTextureCache::~GlTextureCache() {
    for (auto& [name, t] : named_) {
        if (t != white_) glDeleteTextures(1, &t);
    }
    for (auto& [p, e] : ui_)
        glDeleteTextures(1, &e.texture);
    if (white_) glDeleteTextures(1, &white_);
}

void GlTextureCache::init() {
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize_);
    PixelImage white;
    white.width = white.height = 1;
    white.rgba = {255, 255, 255, 255};
    white_ = upload(0, white, false);
}

GLuint GlTextureCache::byName(std::string_view name) {
    if (name.empty()) return white_;
    if (auto it = named_.find(name); it != named_.end()) return it->second;
    std::shared_ptr<const PixelImage> image = source_ ? source_(name) : nullptr;
    GLuint t = white_;
    if (image && usableImage(*image, maxSize_)) {
        t = upload(0, *image, true);
    } else {
        missing_.emplace_back(name);
    }
    // An unknown name stays white: asking the source again every frame would not help.
    named_.emplace(name, t);
    return t;
}

GLuint GlTextureCache::forImage(const std::shared_ptr<const PixelImage>& image) {
    if (!image || !usableImage(*image, maxSize_)) return white_;
    UiEntry& e = ui_[image.get()];
    // An expired entry at this address belonged to an image that died; this one is new.
    bool stale = e.image.expired() || e.image.lock() != image;
    if (!e.texture || stale || e.version != image->version) {
        e.texture = upload(e.texture, *image, false);
        e.image = image;
        e.version = image->version;
    }
    return e.texture;
}

void GlTextureCache::sweep() {
    for (auto it = ui_.begin(); it != ui_.end();) {
        if (it->second.image.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = ui_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tvk
