/*
 * Sets up a picture-file share fed by the window's frames and hands it over with its frame
 * functions already bound.
 */
#include <SDL.h>

#include "app/window_share.h"
#include "platform/render/screenshot.h"
#include "platform/services/picture_share.h"

namespace tvk {

WindowShare makeWindowShare(const Options& options, Log&, ShowSharePanel showPanel) {
    PictureShare::Config config;
    // A folder from the options is used exactly as given; only the default gets the "Tavrik"
    // subfolder.
    config.folder = options.shareFolder ? std::filesystem::path(*options.shareFolder)
                                        : picturesFolder() / "Tavrik";
    config.filePrefix = "tavrik";
    config.framesFromWindow = true;
    config.toClipboard = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
    config.showPanel = std::move(showPanel);
    return windowShareOf(std::make_unique<PictureShare>(config));
}

}  // namespace tvk
