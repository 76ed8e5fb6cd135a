#pragma once

#include "platform/render/gl_api.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/draw_list.h"

namespace tvk {

// Where the device gets the picture a sprite or material names; null for an unknown name.
using PictureSource = std::function<std::shared_ptr<const PixelImage>(std::string_view)>;

// The device's textures: world pictures by name, uploaded at first use, and the UI's
// images, uploaded once and again when their version changes.
class GlTextureCache {
  public:
    explicit GlTextureCache(PictureSource source) : source_(std::move(source)) {}
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    void init();
    GLuint white() const { return white_; }

    // White for an empty or unknown name; an unknown name is noted once for the log.
    GLuint byName(std::string_view name);
    // White for a null or malformed image.
    GLuint forImage(const std::shared_ptr<const PixelImage>& image);
    // Frees the textures of UI images that no longer exist.
    void sweep();
    // Lets go of every texture without deleting it, for a lost context that took them
    // along; `init()` then makes the cache ready again, and pictures upload at next use.
    void forget();

    // Names asked for that the source does not know, since the last call.
    std::vector<std::string> takeMissing() { return std::move(missing_); }

  private:
    struct UiEntry {
        std::weak_ptr<const PixelImage> image;
        uint64_t version = 0;
        GLuint texture = 0;
    };

    PictureSource source_;
    GLuint white_ = 0;
    std::map<std::string, GLuint, std::less<>> named_;
    std::unordered_map<const PixelImage*, UiEntry> ui_;
    std::vector<std::string> missing_;
    GLint maxSize_ = 0;
};

// True when the image's pixels cover its size and GL can hold it.
bool usableImage(const PixelImage& image, int maxSize);

}  // namespace tvk
