#include "platform/services/card_dialogs.h"

#include "platform/engine/game_object.h"
#include "platform/services/card_widgets.h"
#include "platform/services/house_overlay.h"
#include "platform/services/localization.h"
#include "platform/services/overlay_turns.h"
#include "platform/services/url_opener.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets.h"

namespace tvk {

// A question asked over a full-screen ad is still seen and answered.
static_assert(CardDialogs::kRateOrder > house::kVideoOrder);
static_assert(CardDialogs::kMessageOrder > house::kVideoOrder);

namespace {

using namespace cards;

constexpr Rgba kDim{0.05f, 0.04f, 0.10f, 0.66f};

}  // namespace

CardDialogs::CardDialogs(Engine& engine, UrlOpener* urls,
                         std::function<std::string(const std::string&)> translate)
    : engine_(engine), urls_(urls), translate_(std::move(translate)) {
    if (!translate_) translate_ = [](const std::string& s) { return s; };
}

CardDialogs::~CardDialogs() {
    if (GameObject* o = rateCard_.get()) engine_.destroy(o);
    if (GameObject* o = messageCard_.get()) engine_.destroy(o);
    if (OverlayTurns* turns = engine_.services().find<OverlayTurns>()) {
        turns->done(rateTurn_);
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

std::string CardDialogs::caption(const char* key) const {
    return cards::caption(engine_, key);
}

void CardDialogs::showRateDialog(const RateDialog& d, RateAnswerCallback answered) {
    // One rate card at a time: a second request takes the place of the first, whose
    // question then closed without a choice (at the next poll, as every answer).
    if (GameObject* old = rateCard_.get()) {
        engine_.destroy(old);
        rateCard_ = nullptr;
        due_.emplace_back(std::move(answered_), pending_.value_or(RateAnswer::Closed));
        pending_.reset();
        answered_ = std::move(answered);
        buildRateCard(d);  // in its place, on the turn it has
        return;
    }
    if (rateTurn_ != 0) {
        due_.emplace_back(std::move(answered_), RateAnswer::Closed);
        answered_ = std::move(answered);
        waitingRate_ = d;
        return;
    }
    answered_ = std::move(answered);
    OverlayTurns* t = turns();
    if (!t) {
        buildRateCard(d);
        return;
    }
    // Behind another card or a full-screen ad the question waits for its turn.
    waitingRate_ = d;
    rateTurn_ = t->request([this] {
        RateDialog waiting = std::move(*waitingRate_);
        waitingRate_.reset();
        buildRateCard(waiting);
    });
}

void CardDialogs::buildRateCard(const RateDialog& d) {
    Engine& e = engine_;
    GameObject* root = layer(e, "RateDialog", kRateOrder, true);
    stretched(e, "Backdrop", root)->addComponent<Image>()->color = kDim;
    // 900 x 760: the close control in the top right corner, the title beside it, then the
    // message, the rate button and the row of the two others.
    GameObject* plate = card(e, root, {0.5f, 0.5f}, {900, 760});
    label(e, "Title", plate, {0.5f, 0.875f}, {580, 110}, translate_(d.title), 70);
    label(e, "Message", plate, {0.5f, 0.66f}, {800, 170}, translate_(d.message), 46);
    rateButtons_[0] =
        button(e, "RateButton", plate, {0.5f, 0.42f}, {560, 130}, translate_(d.rateButton), kAccent,
               [this] { answer(RateAnswer::Rated); });
    rateButtons_[1] =
        button(e, "LaterButton", plate, {0.27f, 0.15f}, {380, 130}, translate_(d.laterButton),
               kQuiet, [this] { answer(RateAnswer::RemindLater); });
    rateButtons_[2] =
        button(e, "DeclineButton", plate, {0.73f, 0.15f}, {380, 130}, translate_(d.declineButton),
               kQuiet, [this] { answer(RateAnswer::Declined); });
    Button* close = button(e, "CloseButton", plate, {0.906f, 0.888f}, {130, 130}, "\xC3\x97",
                           kQuiet, [this] { answer(RateAnswer::Closed); });
    close->cancel = true;
    rateButtons_[3] = close;
    rateCard_ = root;
    storeUrl_ = d.androidUrl;
    storeOpened_ = d.storeOpened;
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
    // At the top of the window, off the middle where the menu's Play button and the ball are;
    // tall enough to cover the menu's title whole in either shape.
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
    okText->text = caption("dialog.ok");
    okText->fontSize = 40;
    okText->color = kInk;
    messageCard_ = root;
}

// The answer lands at the next poll, never inside the press that gave it; the card goes at
// once, so a second press in the same frame finds nothing.
void CardDialogs::answer(RateAnswer a) {
    if (!rateCard_ || pending_) return;
    pending_ = a;
    if (a == RateAnswer::Rated && !storeUrl_.empty()) {
        if (engine_.tracing()) engine_.trace("url", {{"url", storeUrl_}});
        if (urls_) urls_->open(storeUrl_, storeOpened_);
    }
    if (GameObject* o = rateCard_.get()) o->setActive(false);
}

bool CardDialogs::closeTop(bool messageToo) {
    if (rateOpen()) {
        answer(RateAnswer::Closed);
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

bool CardDialogs::rateOpen() const {
    return rateCard_ && !pending_;
}

bool CardDialogs::messageOpen() const {
    return messageCard_ && !closeMessage_;
}

Button* CardDialogs::rateButton(RateAnswer a) const {
    auto i = static_cast<int>(a);
    if (!rateOpen() || i < 0 || i > 3) return nullptr;
    return rateButtons_[i].get();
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
        if (GameObject* o = rateCard_.get()) engine_.destroy(o);
        rateCard_ = nullptr;
        due_.emplace_back(std::move(answered_), *pending_);
        answered_ = nullptr;
        pending_.reset();
        release(rateTurn_);
    }
    // Settled first, so a callback may open the next dialog.
    std::vector<std::pair<RateAnswerCallback, RateAnswer>> due;
    due.swap(due_);
    for (auto& [answered, a] : due) {
        if (answered) answered(a);
    }
}

}  // namespace tvk
