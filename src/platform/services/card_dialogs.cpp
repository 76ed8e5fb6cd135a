#include "platform/services/card_dialogs.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/services/card_widgets.h"
#include "platform/services/overlay_turns.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace tvk {

namespace {

using namespace cards;

constexpr Rgba kDim{0.05f, 0.04f, 0.10f, 0.66f};

}  // namespace

CardDialogs::CardDialogs(Engine& engine, std::function<std::string(const std::string&)> translate,
                         std::string messageButton)
    : engine_(engine), translate_(std::move(translate)), messageCaption_(std::move(messageButton)) {
    if (!translate_) translate_ = [](const std::string& s) { return s; };
}

CardDialogs::~CardDialogs() {
    if (GameObject* o = dialogCard_.get()) engine_.destroy(o);
    if (GameObject* o = messageCard_.get()) engine_.destroy(o);
    if (OverlayTurns* turns = engine_.services().find<OverlayTurns>()) {
        turns->done(dialogTurn_);
        turns->done(messageTurn_);
    }
}

OverlayTurns* CardDialogs::turns() const {
    return engine_.services().find<OverlayTurns>();
}

void CardDialogs::release(int& ticket) {
    int t = ticket;
    ticket = 0;
    if (OverlayTurns* o = turns()) o->done(t);
}

void CardDialogs::showDialog(const Dialog& d, DialogAnswerCallback answered) {
    // One question card at a time: a second request takes the place of the first, whose
    // question then closed without a choice (at the next poll, as every answer).
    if (GameObject* old = dialogCard_.get()) {
        engine_.destroy(old);
        dialogCard_ = nullptr;
        due_.emplace_back(std::move(answered_), pending_.value_or(kDialogClosed));
        pending_.reset();
        answered_ = std::move(answered);
        buildDialogCard(d);  // in its place, on the turn it has
        return;
    }
    if (dialogTurn_ != 0) {
        due_.emplace_back(std::move(answered_), kDialogClosed);
        answered_ = std::move(answered);
        waitingDialog_ = d;
        return;
    }
    answered_ = std::move(answered);
    OverlayTurns* t = turns();
    if (!t) {
        buildDialogCard(d);
        return;
    }
    // Behind another card or a full-screen overlay the question waits for its turn.
    waitingDialog_ = d;
    dialogTurn_ = t->request([this] {
        Dialog waiting = std::move(*waitingDialog_);
        waitingDialog_.reset();
        buildDialogCard(waiting);
    });
}

// 900 x 760: the close control in the top right corner, the title beside it, then the text,
// the main button and the row of the others.
void CardDialogs::buildDialogCard(const Dialog& d) {
    Engine& e = engine_;
    GameObject* root = layer(e, d.name.c_str(), kDialogOrder, true);
    stretched(e, "Backdrop", root)->addComponent<Image>()->color = kDim;
    GameObject* plate = card(e, root, {0.5f, 0.5f}, {900, 760});
    label(e, "Title", plate, {0.5f, 0.875f}, {580, 110}, translate_(d.title), 70);
    label(e, "Message", plate, {0.5f, 0.66f}, {800, 170}, translate_(d.text), 46);
    dialogButtons_.clear();
    pressed_.clear();
    const int others = int(d.buttons.size()) - 1;
    for (int i = 0; i < int(d.buttons.size()); ++i) {
        const DialogButton& b = d.buttons[size_t(i)];
        Vec2 anchor{0.5f, 0.42f};
        Vec2 size{560, 130};
        if (i > 0) {
            // The others in a row under it, centred: two stand at 0.27 and 0.73, more share
            // the card's width.
            const float step = others <= 2 ? 0.46f : 0.9f / float(others);
            anchor = {0.5f + (float(i - 1) - float(others - 1) / 2) * step, 0.15f};
            size = {std::min(380.0f, step * 900 - 20), 130};
        }
        dialogButtons_.push_back(button(e, b.name.c_str(), plate, anchor, size, translate_(b.label),
                                        i == 0 ? kAccent : kQuiet, [this, i] { answer(i); }));
        pressed_.push_back(b.pressed);
    }
    Button* close = button(e, "CloseButton", plate, {0.906f, 0.888f}, {130, 130}, "\xC3\x97",
                           kQuiet, [this] { answer(kDialogClosed); });
    close->cancel = true;
    closeButton_ = close;
    dialogCard_ = root;
}

// A note never covers a run: one that comes during it waits for its end. Behind another card
// or a full-screen ad it waits for its turn; a note already up, or waiting, takes the newer
// text.
void CardDialogs::showMessage(const std::string& title, const std::string& text) {
    note_ = {title, text};
    if (playing_) {
        noteHeld_ = true;
        return;
    }
    if (messageCard_) {
        buildMessageCard();
        return;
    }
    if (messageTurn_ != 0) return;
    if (OverlayTurns* t = turns()) {
        messageTurn_ = t->request([this] { buildMessageCard(); });
    } else {
        buildMessageCard();
    }
}

void CardDialogs::buildMessageCard() {
    const std::string& title = note_.first;
    const std::string& text = note_.second;
    if (GameObject* old = messageCard_.get()) engine_.destroy(old);
    closeMessage_ = false;
    Engine& e = engine_;
    GameObject* root = layer(e, "MessageDialog", kMessageOrder, false);
    root->getComponent<Canvas>()->navigable = !playing_;
    // At the top of the window, off the middle where a screen's main controls usually are;
    // tall enough to cover a title across the top in either shape.
    GameObject* plate = card(e, root, {0.5f, 1}, {860, 440});
    if (auto* r = plate->parent()->getComponent<RectTransform>()) {
        r->pivot = {0.5f, 1};
        r->anchoredPosition = {0, -28};
    }
    // The whole card is the button: a press on it closes it, a press beside it goes on.
    auto* whole = plate->addComponent<Button>();
    whole->cancel = true;
    whole->addListener([this] { closeMessage_ = true; });
    messageButton_ = whole;
    label(e, "Title", plate, {0.5f, 0.82f}, {760, 100}, translate_(title), 60);
    label(e, "Text", plate, {0.5f, 0.52f}, {780, 170}, translate_(text), 42);
    GameObject* ok = part(e, "Ok", plate, {0.5f, 0.17f}, {300, 96});
    ok->addComponent<Image>()->color = kAccent;
    auto* okText = stretched(e, "Caption", ok, {12, 6})->addComponent<TextLabel>();
    okText->text = translate_(messageCaption_);
    okText->fontSize = 40;
    okText->color = kInk;
    messageCard_ = root;
}

// The answer lands at the next poll, never inside the press that gave it; the button's own
// action runs at the press. The card goes at once, so a second press in the same frame finds
// nothing.
void CardDialogs::answer(int button) {
    if (!dialogCard_ || pending_) return;
    pending_ = button;
    if (button >= 0 && size_t(button) < pressed_.size()) {
        std::function<void()> action = pressed_[size_t(button)];
        if (action) action();
    }
    if (GameObject* o = dialogCard_.get()) o->setActive(false);
}

bool CardDialogs::closeTop(bool messageToo) {
    if (dialogOpen()) {
        answer(kDialogClosed);
        return true;
    }
    if (messageToo && messageOpen()) {
        closeMessage_ = true;
        return true;
    }
    return false;
}

// A run starting under a note puts the note away (the player has moved on past it); nothing
// new takes the screen until the run is over.
void CardDialogs::setPlaying(bool playing) {
    if (playing == playing_) {
        if (OverlayTurns* t = turns()) t->setHeld(playing);
        return;
    }
    playing_ = playing;
    if (GameObject* o = messageCard_.get(); o && playing && !closeMessage_) {
        o->setActive(false);
        closeMessage_ = true;
    }
    if (OverlayTurns* t = turns()) t->setHeld(playing);
    if (!playing && noteHeld_) {
        noteHeld_ = false;
        showMessage(note_.first, note_.second);
    }
}

bool CardDialogs::dialogOpen() const {
    return dialogCard_ && !pending_;
}

bool CardDialogs::messageOpen() const {
    return messageCard_ && !closeMessage_;
}

Button* CardDialogs::dialogButton(int button) const {
    if (!dialogOpen()) return nullptr;
    if (button == kDialogClosed) return closeButton_.get();
    if (button < 0 || size_t(button) >= dialogButtons_.size()) return nullptr;
    return dialogButtons_[size_t(button)].get();
}

Button* CardDialogs::messageButton() const {
    return messageOpen() ? messageButton_.get() : nullptr;
}

void CardDialogs::poll() {
    if (closeMessage_) {
        closeMessage_ = false;
        if (GameObject* o = messageCard_.get()) engine_.destroy(o);
        messageCard_ = nullptr;
        release(messageTurn_);
    }
    if (pending_) {
        if (GameObject* o = dialogCard_.get()) engine_.destroy(o);
        dialogCard_ = nullptr;
        pressed_.clear();
        due_.emplace_back(std::move(answered_), *pending_);
        answered_ = nullptr;
        pending_.reset();
        release(dialogTurn_);
    }
    // Settled first, so a callback may open the next dialog.
    std::vector<std::pair<DialogAnswerCallback, int>> due;
    due.swap(due_);
    for (auto& [answered, a] : due) {
        if (answered) answered(a);
    }
}

}  // namespace tvk
