#include "platform/render/gl_textures.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tvk {

namespace {

// World pictures are turned upside down so that v = 0 is the bottom of the picture, the
// way the shapes' texture coordinates run; UI images keep v = 0 at the top.
// The mipmap levels below the first. A square power-of-two picture (all the game's are) is
// halved here, each pixel the mean of the four it covers, as the driver would: a software
// renderer compiles a program for its own halving the first time it is asked, which cost
// the first frame with a world picture some 70 ms. Other shapes are left to the driver.
void uploadSmallerLevels(int width, int height, std::vector<uint8_t> level) {
    bool powerOfTwo = width == height && width > 0 && (width & (width - 1)) == 0;
    if (!powerOfTwo) {
        glGenerateMipmap(GL_TEXTURE_2D);
        return;
    }
    std::vector<uint8_t> half;
    for (int size = width / 2, n = 1; size >= 1; size /= 2, ++n) {
        const size_t from = size_t(size) * 2 * 4;  // bytes in a row of the level above
        half.resize(size_t(size) * size_t(size) * 4);
        for (int y = 0; y < size; ++y) {
            const uint8_t* top = level.data() + from * size_t(2 * y);
            const uint8_t* bottom = top + from;
            uint8_t* out = half.data() + size_t(y) * size_t(size) * 4;
            for (int x = 0; x < size * 4; ++x) {
                int c = x % 4, p = (x / 4) * 8 + c;
                out[x] = uint8_t((top[p] + top[p + 4] + bottom[p] + bottom[p + 4] + 2) / 4);
            }
        }
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     half.data());
        std::swap(level, half);
    }
}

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
        uploadSmallerLevels(image.width, image.height, std::move(flipped));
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

void GlTextureCache::forget() {
    named_.clear();
    ui_.clear();
    white_ = 0;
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
