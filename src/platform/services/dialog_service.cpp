/*
 * Converts rate answers to names and back through one table indexed by the enum's values.
 */
#include "platform/services/dialog_service.h"

namespace tvk {

namespace {
// The order must follow RateAnswer: RemindLater is 1, hence "later" second.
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
    // `*answer` is left untouched when no name matches.
    return false;
}

}  // namespace tvk
