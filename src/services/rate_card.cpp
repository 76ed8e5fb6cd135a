/*
 * Converts the rate card's answer between its enum, its text name and its dialog button, and
 * builds the dialog. The enum values double as indexes into the names and the buttons, so those
 * orders must change together.
 */
#include "services/rate_card.h"

#include <utility>

namespace tvk {

namespace {
constexpr const char* kNames[] = {"rated", "later", "declined", "closed"};
}

const char* rateAnswerName(RateAnswer answer) {
    auto i = static_cast<int>(answer);
    return i >= 0 && i < 4 ? kNames[i] : "closed";
}

bool rateAnswerFromName(const std::string& name, RateAnswer* answer) {
    for (int i = 0; i < 4; ++i) {
        if (name == kNames[i]) {
            *answer = static_cast<RateAnswer>(i);
            return true;
        }
    }
    // An unknown name leaves `*answer` as the caller had it.
    return false;
}

// The buttons stand in the answers' order, so a button's index is its answer's.
Dialog rateDialog(const RateCard& card, std::function<void()> rate) {
    Dialog d;
    d.name = "RateDialog";
    d.title = card.title;
    d.text = card.message;
    d.buttons = {{"RateButton", card.rateButton, std::move(rate)},
                 {"LaterButton", card.laterButton, {}},
                 {"DeclineButton", card.declineButton, {}}};
    return d;
}

RateAnswer rateAnswerOf(int button) {
    // An index outside 0 to 2 counts as Closed, so 3 does too.
    return button >= 0 && button < 3 ? static_cast<RateAnswer>(button) : RateAnswer::Closed;
}

int rateButtonOf(RateAnswer answer) {
    return answer == RateAnswer::Closed ? kDialogClosed : static_cast<int>(answer);
}

}  // namespace tvk
