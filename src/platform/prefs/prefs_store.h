#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvk {

// Told about every write that reached the store, with the value as stored. The app uses
// it to trace saved data; it must not write to the store from inside the call.
struct PrefsObserver {
    virtual ~PrefsObserver() = default;
    virtual void onWrite(std::string_view key, int32_t v) = 0;
    virtual void onWrite(std::string_view key, std::string_view v) = 0;
};

// Persistent key-value store with 32-bit integer and string values under string keys.
// A missing key, or one that holds the other type, reads as the reader's default. Every
// write is committed by the call that makes it and replaces both the value and its type;
// there is nothing to flush. Failures never reach the caller: a write that could not be
// made is logged by the backend, which either leaves the old value or, where it can try
// again (a file on a full disk), keeps the new one in memory and saves it later.
class PrefsStore {
  public:
    PrefsStore() = default;
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;
    virtual ~PrefsStore() = default;

    int32_t getInt(std::string_view key, int32_t def = 0) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    void setInt(std::string_view key, int32_t value);
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);

    // Not owned; nullptr stops the notifications.
    void setObserver(PrefsObserver* observer) { observer_ = observer; }

  protected:
    // nullopt when the key is missing or holds the other type.
    virtual std::optional<int32_t> readInt(std::string_view key) const = 0;
    virtual std::optional<std::string> readString(std::string_view key) const = 0;
    // True once the value is committed; false leaves the store as it was.
    virtual bool writeInt(std::string_view key, int32_t value) = 0;
    virtual bool writeString(std::string_view key, std::string_view value) = 0;
    virtual bool contains(std::string_view key) const = 0;
    virtual void erase(std::string_view key) = 0;

  private:
    PrefsObserver* observer_ = nullptr;
};

}  // namespace tvk
