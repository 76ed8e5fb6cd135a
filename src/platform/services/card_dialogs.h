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

// Dialogs drawn by our UI layer as cards above every screen, in landscape and portrait, each
// on a canvas of its own kept across scene loads. The question card dims what is behind it and
// takes every press until one of its buttons, its close control or Escape (closed without a
// choice) answers. The message card dims nothing and takes only the presses that land on it;
// a press on it closes it.
class CardDialogs final : public DialogService {
  public:
    // Above the screens and any full-screen overlay, the note over the question.
    static constexpr int kDialogOrder = 1100;
    static constexpr int kMessageOrder = 1110;

    // `translate` turns a text the caller passes into the interface language's;
    // `messageButton` is the message card's caption, translated the same way.
    CardDialogs(Engine& engine, std::function<std::string(const std::string&)> translate,
                std::string messageButton = "OK");
    ~CardDialogs() override;
    CardDialogs(const CardDialogs&) = delete;
    CardDialogs& operator=(const CardDialogs&) = delete;

    void showDialog(const Dialog& dialog, DialogAnswerCallback answered) override;
    void showMessage(const std::string& title, const std::string& text) override;
    void poll() override;

    // Escape or a gamepad's Back: closes the question card without a choice, else (when
    // `messageToo`) the message card. False when it closed nothing.
    bool closeTop(bool messageToo);
    // Whether a run is being played (the window says so every frame): a note up when one
    // starts goes, one that comes during it waits for its end, and no card or ad takes the
    // screen meanwhile.
    void setPlaying(bool playing);

    bool dialogOpen() const;
    bool messageOpen() const;
    // The buttons of the open cards, for tests and bots: `button` indexes the dialog's
    // buttons, kDialogClosed is its close control; null when not shown.
    Button* dialogButton(int button) const;
    Button* messageButton() const;

  private:
    struct Shown {
        Dialog dialog;
        DialogAnswerCallback answered;
    };
    void answer(int button);
    void buildDialogCard(const Dialog& dialog);
    void buildMessageCard();
    OverlayTurns* turns() const;
    void release(int& ticket);

    Engine& engine_;
    std::function<std::string(const std::string&)> translate_;
    std::string messageCaption_;
    Ref<GameObject> dialogCard_;
    Ref<GameObject> messageCard_;
    std::vector<Ref<Button>> dialogButtons_;
    Ref<Button> closeButton_;
    std::vector<std::function<void()>> pressed_;  // the shown buttons' actions
    Ref<Button> messageButton_;
    DialogAnswerCallback answered_;
    std::optional<int> pending_;
    std::vector<std::pair<DialogAnswerCallback, int>> due_;
    bool closeMessage_ = false;
    bool playing_ = false;
    // Turns on the screen, asked for or held (0: none).
    int dialogTurn_ = 0;
    int messageTurn_ = 0;
    std::optional<Dialog> waitingDialog_;       // the question of the card waiting for its turn
    std::pair<std::string, std::string> note_;  // the note's title and text
    bool noteHeld_ = false;                     // came during a run; shown after it
};

}  // namespace tvk
