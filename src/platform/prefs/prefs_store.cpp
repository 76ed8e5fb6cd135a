/*
 * Passes the public calls to the backend's virtual methods, adding defaults and observer notices
 * so that backends handle neither.
 */
#include "platform/prefs/prefs_store.h"

#include <utility>

namespace tvk {

int32_t PrefsStore::getInt(std::string_view key, int32_t def) const {
    return readInt(key).value_or(def);
}

std::string PrefsStore::getString(std::string_view key, std::string_view def) const {
    if (auto v = readString(key)) return std::move(*v);
    return std::string(def);
}

void PrefsStore::setInt(std::string_view key, int32_t value) {
    // The write runs first and its result gates the notice, so the observer does not hear of a
    // refused value.
    if (writeInt(key, value) && observer_) observer_->onWrite(key, value);
}

void PrefsStore::setString(std::string_view key, std::string_view value) {
    if (writeString(key, value) && observer_) observer_->onWrite(key, value);
}

bool PrefsStore::hasKey(std::string_view key) const {
    return contains(key);
}

// Deletions are not reported to the observer.
void PrefsStore::deleteKey(std::string_view key) {
    erase(key);
}

}  // namespace tvk
