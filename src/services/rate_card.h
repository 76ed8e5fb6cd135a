#pragma once

#include <functional>
#include <string>

#include "platform/services/dialog_service.h"

namespace tvk {

// How the rate card closed.
enum class RateAnswer : int { Rated = 0, RemindLater = 1, Declined = 2, Closed = 3 };

// "rated", "later", "declined", "closed": the answer's name in traces and options.
const char* rateAnswerName(RateAnswer answer);
// The answer a name stands for; false for any other text.
bool rateAnswerFromName(const std::string& name, RateAnswer* answer);

// What the rate card says (in English, translated where it is shown) and where it leads.
struct RateCard {
    std::string title = "Like this game?";
    std::string message = "Please rate to support future updates!";
    std::string rateButton = "Rate";
    std::string declineButton = "Decline";
    std::string laterButton = "Later";
    std::string appleId;     // store identifier of the other phone edition; shown nowhere here
    std::string androidUrl;  // the store page the rate button opens
};

// The card as a dialog: the rate button first, then "later" and "decline"; `rate` runs at
// the rate button's press.
Dialog rateDialog(const RateCard& card, std::function<void()> rate);
// The answer of the dialog's button `button` (or kDialogClosed), and back.
RateAnswer rateAnswerOf(int button);
int rateButtonOf(RateAnswer answer);

}  // namespace tvk
