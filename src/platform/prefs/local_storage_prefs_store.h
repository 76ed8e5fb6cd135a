#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"

namespace tvk {

// The player's saved data in the browser's localStorage, one item per key under a prefix.
// Each write is a synchronous setItem: once it returns, a reload or a closed tab keeps the
// value. An item holds its type and then its value ("i42", "sName"), a byte a character.
//
// A write the browser refuses (storage full) leaves the stored item as it was; the value
// waits in memory, where reads see it, and is tried again before each later write and every
// few seconds until the browser takes it. The first refusal of a spell is logged once and
// told to the page (`Module.onStorageRefused`, when the page has one).
class LocalStoragePrefsStore final : public PrefsStore {
  public:
    // The store over the page's items, whatever a write would do now; one in memory (with
    // one error line) only when the page may not use localStorage at all: storage turned
    // off, or no browser. Each item's name is `prefix` and the key, so that the application's
    // items stand apart from the page's other ones. `log` must outlive the store.
    static std::unique_ptr<PrefsStore> open(Log& log, std::string prefix);
    ~LocalStoragePrefsStore() override;

    // Writes what the browser refused before; true when nothing is left waiting.
    bool retryRefusedWrites();
    // Values refused so far and not yet written.
    size_t waitingWrites() const { return waiting_.size(); }
    // From now on this store writes nothing (another tab of the page has the saved data);
    // what was waiting is tried once more first.
    void stopWriting();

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
    bool store(const std::string& key, const std::string& item);
    void armRetry();
    static void retryLater(void* self);

    Log& log_;
    std::string prefix_;
    std::map<std::string, std::string, std::less<>> waiting_;  // key -> refused item
    bool refusalSaid_ = false;  // since the last time nothing was waiting
    bool stopped_ = false;
    long retryTimer_ = 0;
};

}  // namespace tvk
