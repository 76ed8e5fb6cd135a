#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/services/dialog_service.h"

namespace tvk {

class Button;
class GameObject;
class OverlayTurns;
class UrlOpener;

// Dialogs drawn by our UI layer as cards above every screen, in landscape and portrait, each
// on a canvas of its own kept across scene loads. The rate card dims what is behind it and
// takes every press until one of its buttons, its close control or Escape (closed without a
// choice) answers; its rate button also opens the store page. The message card dims nothing
// and takes only the presses that land on it; a press on it closes it.
class CardDialogs final : public DialogService, public FramePolled {
  public:
    // Above the game's screens and the full-screen ads, the note over the question.
    static constexpr int kRateOrder = 1100;
    static constexpr int kMessageOrder = 1110;

    // `translate` turns a text the caller passes (in English) into the interface language's;
    // the cards' own captions come from the engine's localization.
    CardDialogs(Engine& engine, UrlOpener* urls,
                std::function<std::string(const std::string&)> translate);
    ~CardDialogs() override;
    CardDialogs(const CardDialogs&) = delete;
    CardDialogs& operator=(const CardDialogs&) = delete;

    void showRateDialog(const RateDialog& dialog, RateAnswerCallback answered) override;
    void showMessage(const std::string& title, const std::string& text) override;
    void poll() override;

    // Escape or a gamepad's Back: closes the rate card without a choice, else (when
    // `messageToo`) the message card. False when it closed nothing.
    bool closeTop(bool messageToo);
    // Whether a run is being played (the window says so every frame): a note up when one
    // starts goes, one that comes during it waits for its end, and no card or ad takes the
    // screen meanwhile.
    void setPlaying(bool playing);

    bool rateOpen() const;
    bool messageOpen() const;
    // The buttons of the open cards, for tests and the bot; null when not shown.
    Button* rateButton(RateAnswer answer) const;
    Button* messageButton() const;

  private:
    void answer(RateAnswer a);
    std::string caption(const char* key) const;
    void buildRateCard(const RateDialog& dialog);
    void buildMessageCard();
    OverlayTurns* turns() const;
    void release(int& ticket);

    Engine& engine_;
    UrlOpener* urls_;
    std::function<std::string(const std::string&)> translate_;
    Ref<GameObject> rateCard_;
    Ref<GameObject> messageCard_;
    Ref<Button> rateButtons_[4];
    Ref<Button> messageButton_;
    RateAnswerCallback answered_;
    std::string storeUrl_;
    std::function<void(bool opened)> storeOpened_;
    std::optional<RateAnswer> pending_;
    std::vector<std::pair<RateAnswerCallback, RateAnswer>> due_;
    bool closeMessage_ = false;
    bool playing_ = false;
    // Turns on the screen, asked for or held (0: none).
    int rateTurn_ = 0;
    int messageTurn_ = 0;
    std::optional<RateDialog> waitingRate_;     // the question of the card waiting for its turn
    std::pair<std::string, std::string> note_;  // the note's title and text
    bool noteHeld_ = false;                     // came during a run; shown after it
};

}  // namespace tvk
