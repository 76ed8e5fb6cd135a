#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/share_service.h"
#include "platform/ui/draw_list.h"

namespace tvk {

// Shares as a desktop can: the frame as shown goes into a PNG (the text in its text chunk)
// in a folder of our own, the text onto the clipboard, and a panel shows what was saved.
// The window hands over each frame it asks for; without a window (headless) only the file
// is written, of a plain placeholder picture since no frame is drawn.
class PictureShare final : public ShareService {
  public:
    struct Config {
        std::filesystem::path folder;   // where the pictures go; made when first needed
        std::string filePrefix;         // the pictures' names begin with it (see writeNewPicture)
        bool framesFromWindow = false;  // false: headless, a placeholder picture
        // Puts the text on the clipboard; empty when there is none.
        std::function<void(const std::string&)> toClipboard;
        // Shows the share panel for a picture written; empty when nothing is drawn.
        std::function<void(const ShareResult&, std::shared_ptr<const PixelImage>,
                           const std::string& text)>
            showPanel;
    };

    explicit PictureShare(Config config) : config_(std::move(config)) {}

    void share(const std::string& text, ShareCallback done) override;
    void poll() override;
    void holdNextFrame(bool hold) override;

    // The window asks after drawing whether a frame is wanted, and gives it.
    bool wantsFrame() const { return !waiting_.empty() || holdNext_; }
    void takeFrame(const PixelImage& frame);

    const std::filesystem::path& folder() const { return config_.folder; }

  private:
    struct Request {
        std::string text;
        ShareCallback done;
    };
    void writeAll(const PixelImage& frame);

    Config config_;
    std::vector<Request> waiting_;
    bool holdNext_ = false;
    std::shared_ptr<const PixelImage> held_;  // the frame kept for the shares to come
    std::vector<std::pair<ShareCallback, ShareResult>> finished_;
};

// The picture as PNG bytes, with `text` under `keyword` in an international (UTF-8) text
// chunk right after the header.
std::vector<uint8_t> encodePngWithText(const PixelImage& image, const std::string& keyword,
                                       const std::string& text);

// Writes `bytes` to a new file "<prefix>-share-YYYYMMDD-HHMMSS[-N].png" in `folder` (made if
// missing; without a prefix the name begins at "share-"). An existing file, or anything else
// already at a name, is never opened: the next name is tried. Returns the path, or empty with the
// reason.
std::filesystem::path writeNewPicture(const std::filesystem::path& folder,
                                      const std::string& prefix, std::time_t when,
                                      const std::vector<uint8_t>& bytes, std::string* error);
// "<prefix>-share-<stamp>", or "share-<stamp>" without a prefix: a shared picture's name
// without its number and extension.
std::string sharePictureBase(const std::string& prefix, const std::string& stamp);

}  // namespace tvk
