#pragma once

#include <functional>
#include <string>

namespace tvk {

// How a rate dialog closed.
enum class RateAnswer : int { Rated = 0, RemindLater = 1, Declined = 2, Closed = 3 };
using RateAnswerCallback = std::function<void(RateAnswer)>;

// "rated", "later", "declined", "closed": the answer's name in traces and options.
const char* rateAnswerName(RateAnswer answer);
// The answer a name stands for; false for any other text.
bool rateAnswerFromName(const std::string& name, RateAnswer* answer);

// What the rate dialog shows and where its rate button leads.
struct RateDialog {
    std::string title;
    std::string message;
    std::string rateButton;
    std::string declineButton;
    std::string laterButton;
    std::string appleId;     // store identifier of the other phone edition; shown nowhere here
    std::string androidUrl;  // the store page the rate button opens
    // Hears how the opening of that page ended (see UrlOpener::Done), once it is known; the
    // answer Rated comes all the same.
    std::function<void(bool opened)> storeOpened;
};

// Modal questions and notes for the player. Every answer comes back once, on the main
// thread, in a later frame than the call.
class DialogService {
  public:
    virtual ~DialogService() = default;
    virtual void showRateDialog(const RateDialog& dialog, RateAnswerCallback answered) = 0;
    // A note with a title and a text; nothing is awaited.
    virtual void showMessage(const std::string& title, const std::string& text) = 0;
};

}  // namespace tvk
