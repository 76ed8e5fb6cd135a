/*
 * Records both kinds of dialog instead of drawing them. A rate dialog gets its answer when it is
 * queued, or later through answer() if `hold` was set, but its callback runs only from poll().
 * poll() releases dialogs strictly oldest first.
 */
#include "platform/services/scripted_dialogs.h"

namespace tvk {

void ScriptedDialogs::showRateDialog(const RateDialog& dialog, RateAnswerCallback answered) {
    shown_.push_back(dialog);
    Open o;
    o.answered = std::move(answered);
    if (!hold) {
        if (!script.empty()) {
            o.answer = script.front();
            script.pop_front();
        } else if (fixed_) {
            o.answer = *fixed_;
        } else {
            o.answer = static_cast<RateAnswer>(random_.range(0, 4));
        }
    }
    open_.push_back(std::move(o));
}

void ScriptedDialogs::showMessage(const std::string& title, const std::string& text) {
    messages_.emplace_back(title, text);
}

bool ScriptedDialogs::answer(RateAnswer a) {
    // Skips entries that already have an answer: with two held dialogs, two calls before a poll
    // settle both in order.
    for (Open& o : open_) {
        if (!o.answer) {
            o.answer = a;
            return true;
        }
    }
    return false;
}

void ScriptedDialogs::poll() {
    // Callbacks run after the queue is settled, so one may open the next dialog.
    std::vector<std::pair<RateAnswerCallback, RateAnswer>> due;
    // Stops at the first unanswered dialog, so a later one that has its answer still waits behind
    // it.
    while (!open_.empty() && open_.front().answer) {
        due.emplace_back(std::move(open_.front().answered), *open_.front().answer);
        open_.pop_front();
    }
    for (auto& [answered, a] : due) {
        if (answered) answered(a);
    }
}

}  // namespace tvk
