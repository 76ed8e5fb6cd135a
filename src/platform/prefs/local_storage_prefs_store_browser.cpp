/*
 * Keeps typed key-value data in the browser's localStorage through small JavaScript bridges that
 * pass bytes by pointer and length. Writes prefix a type letter and go through write() to store();
 * reads go through item(), which looks in waiting_ before the browser. Refused items share
 * waiting_ with a single retry timer, and both a later successful write and the timer drain the
 * map. Once stopped_ is set, writes, erases and retries leave localStorage alone, while reads
 * still work.
 */
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <charconv>
#include <iterator>
#include <utility>

#include "platform/prefs/local_storage_prefs_store.h"
#include "platform/prefs/memory_prefs_store.h"

namespace tvk {
namespace {

// True when the page may read its items: turned-off storage throws at the first touch, and
// there is none outside a browser. A full storage still reads; only its writes are refused.
// clang-format off
EM_JS(int, storageReadable, (), {
    try {
        if (typeof localStorage === "undefined" || localStorage === null) return 0;
        // The result is dropped: only whether the call throws matters, so the item need not exist.
        localStorage.getItem("__tavrik_probe__");
        return 1;
    } catch (e) {
        return 0;
    }
});

// The page may tell the player that what they win is not saved yet.
EM_JS(void, tellPageStorageRefused, (), {
    if (typeof Module !== "undefined" && typeof Module["onStorageRefused"] === "function") {
        Module["onStorageRefused"]();
    }
});
// clang-format on

// Items hold the value's bytes one per character (codes 0 to 255), so any byte string,
// NULs and broken UTF-8 included, comes back as it was written.

// clang-format off
// The item's length in bytes, or -1 when there is none (or it holds other characters).
EM_JS(int, storageItemLength, (const char* key), {
    var v = localStorage.getItem(UTF8ToString(key));
    if (v === null) return -1;
    for (var i = 0; i < v.length; ++i) {
        if (v.charCodeAt(i) > 255) return -1;
    }
    return v.length;
});

// Writes no terminator; `size` bounds the copy, so `out` needs room for exactly that many bytes.
EM_JS(void, storageItemCopy, (const char* key, char* out, int size), {
    var v = localStorage.getItem(UTF8ToString(key)) || "";
    for (var i = 0; i < v.length && i < size; ++i) HEAPU8[out + i] = v.charCodeAt(i);
});

// 1 once stored; 0 when the browser refused (out of quota, storage turned off).
EM_JS(int, storageSetItem, (const char* key, const char* value, int length), {
    var parts = [];
    for (var i = 0; i < length; i += 8192) {
        // Each byte becomes one argument of the call, and engines limit how many a call may take,
        // hence the pieces: 20000 bytes go as 8192, 8192 and 3616.
        parts.push(String.fromCharCode.apply(null, HEAPU8.subarray(value + i,
                                                                   value + Math.min(i + 8192, length))));
    }
    try {
        localStorage.setItem(UTF8ToString(key), parts.join(""));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// clang-format off
EM_JS(void, storageRemoveItem, (const char* key), {
    try {
        localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});
// clang-format on

}  // namespace

std::unique_ptr<PrefsStore> LocalStoragePrefsStore::open(Log& log, std::string prefix) {
    if (!storageReadable()) {
        log.error(
            "prefs: the browser's storage cannot be used; saved data lasts until the page closes");
        return std::make_unique<MemoryPrefsStore>();
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<PrefsStore>(new LocalStoragePrefsStore(log, std::move(prefix)));
}

LocalStoragePrefsStore::~LocalStoragePrefsStore() {
    // The pending timer holds a bare pointer to this store and must not fire after it is gone.
    if (retryTimer_) emscripten_clear_timeout(retryTimer_);
}

std::optional<std::string> LocalStoragePrefsStore::item(std::string_view key) const {
    // A waiting item is newer than the one in the browser, so it wins.
    if (auto w = waiting_.find(key); w != waiting_.end()) return w->second;
    std::string name = prefix_ + std::string(key);
    int length = storageItemLength(name.c_str());
    if (length < 0) return std::nullopt;
    std::string value(size_t(length), '\0');
    storageItemCopy(name.c_str(), value.data(), length);
    return value;
}

bool LocalStoragePrefsStore::store(const std::string& key, const std::string& item) {
    std::string name = prefix_ + key;
    return storageSetItem(name.c_str(), item.data(), int(item.size())) != 0;
}

bool LocalStoragePrefsStore::write(std::string_view key, const std::string& item) {
    if (stopped_) return false;
    std::string name(key);
    if (store(name, item)) {
        // An older refused value of this key must go before the retry below, which would otherwise
        // write it over the new one.
        waiting_.erase(name);
        if (!waiting_.empty()) retryRefusedWrites();
        return true;
    }
    // One entry per key: if 5 and then 6 are refused, only "i6" waits.
    waiting_[name] = item;
    if (!refusalSaid_) {
        refusalSaid_ = true;
        log_.error("prefs: the browser refused to store " + name +
                   " (storage full or turned off); the stored value stays as it was, and what "
                   "is played now is kept here and written once the browser takes it");
        tellPageStorageRefused();
    }
    armRetry();
    return false;
}

// A refused item does not end the pass, since a smaller one after it may still fit.
bool LocalStoragePrefsStore::retryRefusedWrites() {
    if (stopped_) return waiting_.empty();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        it = store(it->first, it->second) ? waiting_.erase(it) : std::next(it);
    }
    if (waiting_.empty() && refusalSaid_) {
        refusalSaid_ = false;
        log_.debug("prefs: the browser took the values it had refused");
    }
    return waiting_.empty();
}

void LocalStoragePrefsStore::armRetry() {
    // Non-zero means a retry is already due, so a run of refusals shares one timer.
    if (retryTimer_ == 0) retryTimer_ = emscripten_set_timeout(retryLater, 3000, this);
}

void LocalStoragePrefsStore::retryLater(void* self) {
    auto* store = static_cast<LocalStoragePrefsStore*>(self);
    // This timer has fired; armRetry() would do nothing while the old id stood.
    store->retryTimer_ = 0;
    if (!store->retryRefusedWrites() && !store->stopped_) store->armRetry();
}

void LocalStoragePrefsStore::stopWriting() {
    if (stopped_) return;
    // Has to come before stopped_ is set, as retryRefusedWrites() stores nothing after that.
    if (!retryRefusedWrites()) {
        log_.error("prefs: " + std::to_string(waiting_.size()) +
                   " values the browser refused are given up: another tab plays now");
    }
    stopped_ = true;
    waiting_.clear();
    if (retryTimer_) emscripten_clear_timeout(std::exchange(retryTimer_, 0));
}

std::optional<int32_t> LocalStoragePrefsStore::readInt(std::string_view key) const {
    std::optional<std::string> v = item(key);
    // The shortest valid item is the letter and one digit.
    if (!v || v->size() < 2 || (*v)[0] != 'i') return std::nullopt;
    int32_t out = 0;
    const char* end = v->data() + v->size();
    auto [ptr, ec] = std::from_chars(v->data() + 1, end, out);
    // The digits must fill the item: "i42" gives 42, while "i42x" stops early and a number beyond
    // 32 bits sets ec, so both read as absent.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return out;
}

std::optional<std::string> LocalStoragePrefsStore::readString(std::string_view key) const {
    std::optional<std::string> v = item(key);
    // A lone "s" is a stored empty string, not a missing one.
    if (!v || v->empty() || (*v)[0] != 's') return std::nullopt;
    return v->substr(1);
}

bool LocalStoragePrefsStore::writeInt(std::string_view key, int32_t value) {
    return write(key, "i" + std::to_string(value));
}

bool LocalStoragePrefsStore::writeString(std::string_view key, std::string_view value) {
    return write(key, "s" + std::string(value));
}

bool LocalStoragePrefsStore::contains(std::string_view key) const {
    std::optional<std::string> v = item(key);
    // Looks at the type letter only; the rest is not parsed.
    return v && !v->empty() && ((*v)[0] == 'i' || (*v)[0] == 's');
}

void LocalStoragePrefsStore::erase(std::string_view key) {
    if (stopped_) return;
    // Left waiting, the value would bring the key back at the next retry.
    if (auto w = waiting_.find(key); w != waiting_.end()) waiting_.erase(w);
    std::string name = prefix_ + std::string(key);
    storageRemoveItem(name.c_str());
}

}  // namespace tvk
