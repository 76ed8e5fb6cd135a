/*
 * Backs the store with a map of variants, so each value carries its own type and a read succeeds
 * only for that type.
 */
#include "platform/prefs/memory_prefs_store.h"

namespace tvk {

std::optional<int32_t> MemoryPrefsStore::readInt(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // get_if gives null for the other type, so a stored string "5" does not read as the integer 5.
    if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
    return std::nullopt;
}

std::optional<std::string> MemoryPrefsStore::readString(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::nullopt;
}

bool MemoryPrefsStore::writeInt(std::string_view key, int32_t value) {
    // Replaces the whole variant, so an integer written over a string changes the key's type too.
    values_.insert_or_assign(std::string(key), Value(value));
    return true;
}

bool MemoryPrefsStore::writeString(std::string_view key, std::string_view value) {
    values_.insert_or_assign(std::string(key), Value(std::string(value)));
    return true;
}

bool MemoryPrefsStore::contains(std::string_view key) const {
    // True for either type, so a key can exist while readInt finds nothing.
    return values_.contains(key);
}

void MemoryPrefsStore::erase(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

}  // namespace tvk
