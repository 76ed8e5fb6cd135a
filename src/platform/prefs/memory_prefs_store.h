#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

#include "platform/prefs/prefs_store.h"

namespace tvk {

// Keeps everything in a map for the life of the object: for tests and headless runs
// that must not touch the player's saved data.
class MemoryPrefsStore final : public PrefsStore {
  protected:
    std::optional<int32_t> readInt(std::string_view key) const override;
    std::optional<std::string> readString(std::string_view key) const override;
    bool writeInt(std::string_view key, int32_t value) override;
    bool writeString(std::string_view key, std::string_view value) override;
    bool contains(std::string_view key) const override;
    void erase(std::string_view key) override;

  private:
    using Value = std::variant<int32_t, std::string>;
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace tvk
