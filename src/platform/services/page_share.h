#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/share_service.h"
#include "platform/ui/draw_list.h"

namespace tvk {

class Log;

// Shares as a browser can: the frame as shown goes into a PNG (the text in its text chunk)
// that the page hands to the browser's share sheet with the text. A browser that cannot
// share pictures gets the picture as a download and the text on the clipboard, and the log
// says so. The window hands over each frame it asks for.
class PageShare final : public ShareService {
  public:
    // The pictures are named as PictureShare names them, after `filePrefix`.
    PageShare(Log& log, std::string filePrefix) : log_(log), filePrefix_(std::move(filePrefix)) {}

    void share(const std::string& text, ShareCallback done) override;
    void poll() override;
    void holdNextFrame(bool hold) override;

    bool wantsFrame() const { return !waiting_.empty() || holdNext_; }
    void takeFrame(const PixelImage& frame);

  private:
    struct Request {
        std::string text;
        ShareCallback done;
    };
    // Handed to the share sheet, which answers when the player is done with it.
    struct Sharing {
        int id = 0;
        std::string file;
        ShareCallback done;
    };

    Log& log_;
    std::string filePrefix_;
    int nextId_ = 1;
    std::vector<Request> waiting_;
    bool holdNext_ = false;
    std::shared_ptr<const PixelImage> held_;  // the frame kept for the shares to come
    std::vector<Sharing> sharing_;
    std::vector<std::pair<ShareCallback, ShareResult>> finished_;
};

}  // namespace tvk
