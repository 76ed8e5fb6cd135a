#pragma once

#include <memory>
#include <string>

#include "platform/prefs/prefs_store.h"
#include "platform/services/log.h"

namespace tvk {

// The player's saved data in the browser's localStorage, one item per key under a prefix.
// Each write is a synchronous setItem: once it returns, a reload or a closed tab keeps the
// value. An item holds its type and then its value ("i42", "sName"), a byte a character.
class LocalStoragePrefsStore final : public PrefsStore {
  public:
    // The store, or one in memory (with one error line) when the page may not use
    // localStorage at all: storage turned off, or no browser. `log` must outlive the store.
    static std::unique_ptr<PrefsStore> open(Log& log, std::string prefix = "tavrik.");

  protected:
    std::optional<int32_t> readInt(std::string_view key) const override;
    std::optional<std::string> readString(std::string_view key) const override;
    bool writeInt(std::string_view key, int32_t value) override;
    bool writeString(std::string_view key, std::string_view value) override;
    bool contains(std::string_view key) const override;
    void erase(std::string_view key) override;

  private:
    LocalStoragePrefsStore(Log& log, std::string prefix) : log_(log), prefix_(std::move(prefix)) {}
    std::optional<std::string> item(std::string_view key) const;
    bool write(std::string_view key, const std::string& item);

    Log& log_;
    std::string prefix_;
};

}  // namespace tvk
