/*
 * Answers dialogs without drawing them. showDialog() records and queues each one, settling its
 * answer at once unless `hold` is set, and poll() delivers the answers in the order the dialogs
 * were opened.
 */
#include "platform/services/scripted_dialogs.h"

namespace tvk {

void ScriptedDialogs::showDialog(const Dialog& dialog, DialogAnswerCallback answered) {
    shown_.push_back(dialog);
    Open o;
    o.answered = std::move(answered);
    o.buttons = int(dialog.buttons.size());
    if (!hold) {
        if (!script.empty()) {
            o.answer = script.front();
            script.pop_front();
        } else if (fixed_) {
            o.answer = *fixed_;
        } else {
            // One draw among the buttons and the close.
            int drawn = random_.range(0, o.buttons + 1);
            // With two buttons, a draw of 0 or 1 is that button and 2 is the close.
            o.answer = drawn == o.buttons ? kDialogClosed : drawn;
        }
    }
    open_.push_back(std::move(o));
}

void ScriptedDialogs::showMessage(const std::string& title, const std::string& text) {
    messages_.emplace_back(title, text);
}

// Skips dialogs that already have an answer, so two calls before a poll answer two dialogs.
bool ScriptedDialogs::answer(int button) {
    for (Open& o : open_) {
        if (!o.answer) {
            o.answer = button;
            return true;
        }
    }
    return false;
}

void ScriptedDialogs::poll() {
    // Callbacks run after the queue is settled, so one may open the next dialog.
    std::vector<std::pair<DialogAnswerCallback, int>> due;
    // Stops at the first unanswered dialog; answered ones behind it wait.
    while (!open_.empty() && open_.front().answer) {
        int a = *open_.front().answer;
        if (a < 0 || a >= open_.front().buttons) a = kDialogClosed;
        due.emplace_back(std::move(open_.front().answered), a);
        open_.pop_front();
    }
    for (auto& [answered, a] : due) {
        if (answered) answered(a);
    }
}

}  // namespace tvk
