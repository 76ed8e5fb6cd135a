#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/random.h"
#include "platform/engine/engine.h"
#include "platform/services/dialog_service.h"

namespace tvk {

// Headless and tests: nothing is drawn and no button's action runs. A dialog is answered at
// the next poll: by the next scripted answer, else by the fixed answer, else by a draw from
// its own seeded numbers (so the game's own draws are not disturbed), each of its buttons or
// a close without a choice alike. An answer naming no button of the dialog closes it without
// a choice. With `hold` set it stays open until `answer` is called.
class ScriptedDialogs final : public DialogService {
  public:
    // `fixed`: a button's index, or kDialogClosed.
    explicit ScriptedDialogs(uint64_t seed = 1, std::optional<int> fixed = std::nullopt)
        : random_(seed ^ 0x5EEDD1A1ull), fixed_(fixed) {}

    void showDialog(const Dialog& dialog, DialogAnswerCallback answered) override;
    void showMessage(const std::string& title, const std::string& text) override;
    void poll() override;

    std::deque<int> script;  // answers to give, in order, before the fixed one
    bool hold = false;       // keep dialogs open until answer()

    // Answers the oldest open dialog at the next poll; false when none is open.
    bool answer(int button);

    const std::vector<Dialog>& dialogs() const { return shown_; }
    const std::vector<std::pair<std::string, std::string>>& messages() const { return messages_; }
    size_t open() const { return open_.size(); }

  private:
    struct Open {
        DialogAnswerCallback answered;
        std::optional<int> answer;
        int buttons = 0;
    };
    SeededRandom random_;
    std::optional<int> fixed_;
    std::vector<Dialog> shown_;
    std::vector<std::pair<std::string, std::string>> messages_;
    std::deque<Open> open_;
};

}  // namespace tvk
