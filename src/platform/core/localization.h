#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace tvk {

// String tables by language name ("English", "German", "Chinese", ...) and the current
// language. A text missing in the current language falls back to English, then to its key,
// so a screen never shows an empty label. Labels bind themselves through subscribe().
class Localization {
  public:
    static constexpr std::string_view kFallbackLanguage = "English";

    // Adds the entries to the language's table; an existing key takes the new text.
    void addTable(std::string language, std::unordered_map<std::string, std::string> entries);
    // { "English": { "key": "text", ... }, ... }. On malformed input nothing is added and,
    // when `error` is given, it says what is wrong.
    bool addTables(const nlohmann::json& tables, std::string* error = nullptr);

    bool hasLanguage(std::string_view language) const;

    // Any name is taken, known or not (lookups then fall back); listeners run after every
    // call, also when the name is the one already set.
    void setLanguage(std::string_view language);
    const std::string& language() const { return language_; }

    // The view stays valid until the tables change; for a missing key it is `key` itself.
    std::string_view text(std::string_view key) const;

    // Called, in order of subscription, after every setLanguage. A listener may subscribe
    // or unsubscribe others, or itself, while it runs; one subscribed meanwhile first runs
    // at the next change.
    int subscribe(std::function<void()> listener);
    void unsubscribe(int id);

  private:
    using Table = std::map<std::string, std::string, std::less<>>;

    const std::string* find(std::string_view language, std::string_view key) const;

    std::map<std::string, Table, std::less<>> tables_;
    std::string language_{kFallbackLanguage};
    std::map<int, std::shared_ptr<std::function<void()>>> listeners_;
    int nextId_ = 1;
};

}  // namespace tvk
