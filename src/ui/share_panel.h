#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/object.h"
#include "platform/services/share_service.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/notice_line.h"

namespace tvk {

class Button;
class Engine;
class GameObject;
class TextLabel;
class UrlOpener;
struct Sprite;

// The small panel a share leaves on screen: the picture, where it was saved, and buttons to
// put the text on the clipboard again and to show the folder. It sits on a layer of its own
// above the game's screens and takes the presses while it is up; its close control, Escape or
// a gamepad's Back dismiss it.
class SharePanel {
  public:
    // Above the full-screen ads, below the rate card.
    static constexpr int kOrder = 1050;
    // The sprite name the panel's picture is drawn under.
    static constexpr const char* kPictureSprite = "share.panel.picture";
    // The picture is shown no larger than this on its longer side, in pixels.
    static constexpr int kThumbnailSide = 480;

    SharePanel(Engine& engine, UrlOpener* urls,
               std::function<void(const std::string&)> toClipboard);
    ~SharePanel();
    SharePanel(const SharePanel&) = delete;
    SharePanel& operator=(const SharePanel&) = delete;

    // Replaces a panel already up.
    void show(const ShareResult& result, std::shared_ptr<const PixelImage> picture,
              const std::string& text);
    // Dismisses the panel; false when none was up.
    bool close();
    bool open() const;

    // The panel's picture for the UI layer's sprite library, null for any other sprite.
    std::shared_ptr<const PixelImage> picture(const Sprite& sprite) const;

    // The panel's buttons, null when it is not up (or, for the folder, when nothing was saved).
    Button* copyButton() const { return open() ? copy_.get() : nullptr; }
    Button* folderButton() const { return open() ? folder_.get() : nullptr; }
    Button* closeButton() const { return open() ? close_.get() : nullptr; }
    // The line that tells a folder the desktop could not show; null when there is no folder.
    NoticeLine* notice() const { return open() ? notice_.get() : nullptr; }

  private:
    std::string caption(const char* key) const;
    void build(const ShareResult& result, std::shared_ptr<const PixelImage> picture,
               const std::string& text);

    Engine& engine_;
    UrlOpener* urls_;
    std::function<void(const std::string&)> toClipboard_;
    std::shared_ptr<const PixelImage> thumbnail_;
    std::shared_ptr<const Sprite> sprite_;
    std::string text_;
    std::string folderPath_;
    Ref<GameObject> root_;
    Ref<Button> copy_;
    Ref<Button> folder_;
    Ref<Button> close_;
    Ref<TextLabel> copyCaption_;
    Ref<NoticeLine> notice_;
    int turn_ = 0;  // its turn on the screen, asked for or held
};

// `image` shrunk by a whole factor (averaging each block) until its longer side is at most
// `side`; the image itself when it already is.
std::shared_ptr<const PixelImage> shrinkPicture(std::shared_ptr<const PixelImage> image, int side);

}  // namespace tvk
