#include "ui/share_panel.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/localization.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/render/material.h"
#include "platform/services/card_dialogs.h"
#include "platform/services/card_widgets.h"
#include "platform/services/overlay_turns.h"
#include "platform/services/url_opener.h"
#include "platform/ui/canvas.h"
#include "platform/ui/notice_line.h"
#include "platform/ui/overlay_parts.h"
#include "platform/ui/widgets.h"

namespace tvk {

// The panel and the cards come over a full-screen ad; the question card over the panel.
static_assert(SharePanel::kOrder > overlay_parts::kVideoOrder);
static_assert(CardDialogs::kDialogOrder > SharePanel::kOrder);
static_assert(CardDialogs::kMessageOrder > overlay_parts::kVideoOrder);

namespace {

using namespace cards;

constexpr Rgba kDim{0.05f, 0.04f, 0.10f, 0.55f};
constexpr float kCaptionScale = 0.40f;

}  // namespace

std::shared_ptr<const PixelImage> shrinkPicture(std::shared_ptr<const PixelImage> image, int side) {
    if (!image || image->width <= 0 || image->height <= 0 || side <= 0 ||
        image->rgba.size() < size_t(image->width) * size_t(image->height) * 4)
        return image;
    int longer = std::max(image->width, image->height);
    int k = (longer + side - 1) / side;
    if (k <= 1) return image;
    auto out = std::make_shared<PixelImage>();
    out->width = std::max(1, image->width / k);
    out->height = std::max(1, image->height / k);
    out->rgba.resize(size_t(out->width) * size_t(out->height) * 4);
    const size_t stride = size_t(image->width) * 4;
    for (int y = 0; y < out->height; ++y) {
        for (int x = 0; x < out->width; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < k; ++dy) {
                const uint8_t* row = image->rgba.data() + size_t(y * k + dy) * stride;
                for (int dx = 0; dx < k; ++dx) {
                    const uint8_t* p = row + size_t(x * k + dx) * 4;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p[c];
                }
            }
            uint8_t* q = out->rgba.data() + (size_t(y) * size_t(out->width) + size_t(x)) * 4;
            for (int c = 0; c < 4; ++c)
                q[c] = uint8_t(sum[c] / unsigned(k * k));
        }
    }
    return out;
}

SharePanel::SharePanel(Engine& engine, UrlOpener* urls,
                       std::function<void(const std::string&)> toClipboard)
    : engine_(engine), urls_(urls), toClipboard_(std::move(toClipboard)) {}

SharePanel::~SharePanel() {
    if (GameObject* o = root_.get()) engine_.destroy(o);
    if (OverlayTurns* turns = engine_.services().find<OverlayTurns>()) turns->done(turn_);
}

std::string SharePanel::caption(const char* key) const {
    return cards::caption(engine_, key);
}

bool SharePanel::open() const {
    GameObject* o = root_.get();
    return o && o->activeSelf();
}

// Behind a card or a full-screen ad the panel waits for its turn; one already up is replaced
// in place.
void SharePanel::show(const ShareResult& result, std::shared_ptr<const PixelImage> picture,
                      const std::string& text) {
    OverlayTurns* turns = engine_.services().find<OverlayTurns>();
    if (!turns || open()) {
        build(result, std::move(picture), text);
        return;
    }
    turns->done(turn_);  // a panel still waiting gives way to this one
    turn_ = turns->request([this, result, picture = std::move(picture), text]() mutable {
        build(result, std::move(picture), text);
    });
}

void SharePanel::build(const ShareResult& result, std::shared_ptr<const PixelImage> picture,
                       const std::string& text) {
    if (GameObject* old = root_.get()) engine_.destroy(old);
    Engine& e = engine_;
    text_ = text;
    folderPath_ = result.ok ? std::filesystem::path(result.file).parent_path().string() : "";
    thumbnail_ = shrinkPicture(std::move(picture), kThumbnailSide);

    GameObject* root = layer(e, "SharePanel", kOrder, true);
    root_ = root;

    stretched(e, "Backdrop", root)->addComponent<Image>()->color = kDim;
    // 940 x 840: the title beside the close control in the top right corner, the picture,
    // where it went, and the row of buttons.
    GameObject* plate = card(e, root, {0.5f, 0.5f}, {940, 840});

    label(e, "Title", plate, {0.447f, 0.899f}, {680, 90},
          caption(result.ok ? "share.saved" : "share.failed"), 58);
    close_ = button(
        e, "CloseButton", plate, {0.91f, 0.899f}, {130, 130}, "\xC3\x97", kQuiet,
        [this] { close(); }, kCaptionScale);
    close_->cancel = true;

    // The picture keeps its shape inside its box, whichever way the window is held.
    if (result.ok && thumbnail_ && thumbnail_->width > 0 && thumbnail_->height > 0) {
        const Vec2 box{640, 360};
        float k = std::min(box.x / float(thumbnail_->width), box.y / float(thumbnail_->height));
        Vec2 size{float(thumbnail_->width) * k, float(thumbnail_->height) * k};
        GameObject* frame =
            part(e, "PictureFrame", plate, {0.5f, 0.545f}, {size.x + 8, size.y + 8});
        frame->addComponent<Image>()->color = kEdge;
        auto sprite = std::make_shared<Sprite>();
        sprite->name = kPictureSprite;
        sprite_ = sprite;
        auto* img = stretched(e, "Picture", frame, {4, 4})->addComponent<Image>();
        img->sprite = sprite_;
    }
    label(e, "Where", plate, {0.5f, 0.24f}, {860, 80}, result.ok ? result.file : result.error, 28,
          kSoftInk);

    // Where there are no folders to show (the browser) the copy button stands alone.
    const bool folders = result.ok && urls_ && urls_->canOpenFolders();
    TextLabel* copyCaption = nullptr;
    copy_ = button(
        e, "CopyButton", plate, {folders ? 0.27f : 0.5f, 0.107f}, {400, 130}, caption("share.copy"),
        kAccent,
        [this] {
            if (toClipboard_) toClipboard_(text_);
            if (TextLabel* t = copyCaption_.get()) t->text = caption("share.copied");
        },
        kCaptionScale, &copyCaption);
    copyCaption_ = copyCaption;
    folder_ = nullptr;
    notice_ = nullptr;
    if (folders) {
        // Over the saved file's line, for a moment, when the desktop could not show the folder.
        TextLabel* noticeText =
            label(e, "Notice", plate, {0.5f, 0.245f}, {860, 80}, std::string(), 30, kCard);
        noticeText->plate = kEdge;
        notice_ = noticeText->gameObject().addComponent<NoticeLine>();
        noticeText->gameObject().setActive(false);
        folder_ = button(
            e, "FolderButton", plate, {0.73f, 0.107f}, {400, 130}, caption("share.folder"), kQuiet,
            [this] {
                if (engine_.tracing()) engine_.trace("folder", {{"path", folderPath_}});
                if (!urls_) return;
                Ref<NoticeLine> notice = notice_;
                // The panel may be gone by the answer; the engine and the checked line remain.
                urls_->openFolder(folderPath_, [&e = engine_, notice](bool opened) {
                    if (NoticeLine* line = notice.get(); line && !opened)
                        line->show(cards::caption(e, "notice.folderfailed"));
                });
            },
            kCaptionScale);
    }
}

// The panel goes at the end of the frame: the press that closes it is still being handled.
bool SharePanel::close() {
    GameObject* o = root_.get();
    if (!o || !o->activeSelf()) return false;
    o->setActive(false);
    engine_.destroyAtEndOfFrame(o);
    OverlayTurns::Ticket t = turn_;
    turn_ = 0;
    if (OverlayTurns* turns = engine_.services().find<OverlayTurns>()) turns->done(t);
    return true;
}

std::shared_ptr<const PixelImage> SharePanel::picture(const Sprite& sprite) const {
    if (sprite_ && &sprite == sprite_.get()) return thumbnail_;
    return nullptr;
}

}  // namespace tvk
