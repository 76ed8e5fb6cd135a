#include <SDL.h>

#include "app/window_share.h"
#include "platform/render/screenshot.h"
#include "platform/services/picture_share.h"

namespace tvk {

WindowShare makeWindowShare(const Options& options, Log&, ShowSharePanel showPanel) {
    PictureShare::Config config;
    config.folder = options.shareFolder ? std::filesystem::path(*options.shareFolder)
                                        : picturesFolder() / "Tavrik";
    config.framesFromWindow = true;
    config.toClipboard = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
    config.showPanel = std::move(showPanel);
    auto share = std::make_unique<PictureShare>(config);
    PictureShare* s = share.get();
    WindowShare w;
    w.service = std::move(share);
    w.wantsFrame = [s] { return s->wantsFrame(); };
    w.takeFrame = [s](const PixelImage& frame) { s->takeFrame(frame); };
    return w;
}

}  // namespace tvk
