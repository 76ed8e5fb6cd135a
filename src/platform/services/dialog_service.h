#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/frame_polled.h"

namespace tvk {

// One button of a dialog: its caption and what a press on it does besides answering.
struct DialogButton {
    std::string name;   // the button's object name, for tests and bots
    std::string label;  // its caption
    // Runs at the press itself, before the answer comes; may be empty. Scripted answers
    // run nothing.
    std::function<void()> pressed;
};

// A modal question: a title, a text and buttons, the first one the main choice.
struct Dialog {
    std::string name = "Dialog";  // the card's object name
    std::string title;
    std::string text;
    std::vector<DialogButton> buttons;
};

// The answer a dialog closed with: the index of the button pressed in Dialog::buttons, or
// kDialogClosed when it closed without a choice.
constexpr int kDialogClosed = -1;
using DialogAnswerCallback = std::function<void(int button)>;

// Modal questions and notes for the player. Every answer comes back once, on the main
// thread, in a later frame than the call.
class DialogService : public FramePolled {
  public:
    virtual ~DialogService() = default;
    virtual void showDialog(const Dialog& dialog, DialogAnswerCallback answered) = 0;
    // A note with a title and a text; nothing is awaited.
    virtual void showMessage(const std::string& title, const std::string& text) = 0;
};

}  // namespace tvk
