/*
 * Holds string tables by language and looks texts up in the current one, then in the fallback
 * language, then gives back the key itself. Changing the language runs the subscribed listeners
 * before the call returns.
 */
#include "platform/core/localization.h"

#include <vector>

namespace tvk {

void Localization::addTable(std::string language,
                            std::unordered_map<std::string, std::string> entries) {
    // Adding to a language that already has a table merges into it; for a key in both, the new
    // text wins.
    Table& table = tables_[std::move(language)];
    for (auto& entry : entries)
        table.insert_or_assign(entry.first, std::move(entry.second));
}

bool Localization::addTables(const nlohmann::json& tables, std::string* error) {
    auto fail = [&](std::string why) {
        if (error != nullptr) *error = std::move(why);
        return false;
    };
    if (!tables.is_object()) return fail("string tables: expected an object of languages");
    // Check everything first: a half-loaded set of tables would mix languages silently.
    for (const auto& [language, entries] : tables.items()) {
        if (!entries.is_object())
            return fail("string tables: \"" + language + "\" is not an object");
        for (const auto& [key, text] : entries.items()) {
            if (!text.is_string())
                return fail("string tables: \"" + language + "\".\"" + key + "\" is not a string");
        }
    }
    for (const auto& [language, entries] : tables.items()) {
        // A language with no entries still gets a table, so hasLanguage() is true for it.
        Table& table = tables_[language];
        for (const auto& [key, text] : entries.items())
            table.insert_or_assign(key, text.get<std::string>());
    }
    return true;
}

bool Localization::hasLanguage(std::string_view language) const {
    return tables_.find(language) != tables_.end();
}

void Localization::setLanguage(std::string_view language) {
    // Set before the listeners run, so that they read the new texts. A language without a table is
    // accepted, and its texts come from the fallback.
    language_ = std::string(language);
    // The ids are copied first because a listener may subscribe or unsubscribe while the loop
    // runs. One added meanwhile is first called at the next change.
    std::vector<int> ids;
    ids.reserve(listeners_.size());
    for (const auto& [id, listener] : listeners_)
        ids.push_back(id);
    for (int id : ids) {
        auto it = listeners_.find(id);
        if (it == listeners_.end()) continue;  // unsubscribed by an earlier listener
        // Hold it: the listener may unsubscribe itself while it runs.
        std::shared_ptr<std::function<void()>> listener = it->second;
        (*listener)();
    }
}

const std::string* Localization::find(std::string_view language, std::string_view key) const {
    auto table = tables_.find(language);
    if (table == tables_.end()) return nullptr;
    auto entry = table->second.find(key);
    return entry == table->second.end() ? nullptr : &entry->second;
}

std::string_view Localization::text(std::string_view key) const {
    if (const std::string* found = find(language_, key)) return *found;
    if (const std::string* found = find(kFallbackLanguage, key)) return *found;
    // This view points at the caller's own characters, so it lasts only as long as they do.
    return key;
}

int Localization::subscribe(std::function<void()> listener) {
    int id = nextId_++;
    listeners_.emplace(id, std::make_shared<std::function<void()>>(std::move(listener)));
    return id;
}

void Localization::unsubscribe(int id) {
    // An id that is unknown or already removed does nothing.
    listeners_.erase(id);
}

}  // namespace tvk
