#pragma once

#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/services/http_client.h"

namespace tvk {

// A remote on/off flag for the game's bundle identifier, fetched over HTTP, cached in the
// store and fetched again only when the last check is under 12 seconds or over a day old.
// Nothing in the game asks it yet.
//
// Scene: any object; `endpoint`, the base address (scheme and host) of the flag service,
// empty when there is none; `bundleIdentifier`, the store bundle identifier sent to it.
class WebPlugin : public Behaviour<WebPlugin> {
  public:
    static constexpr const char* kLastCheckedKey = "ZEKAppModLastChecked";
    static constexpr const char* kSavedValueKey = "SavedZEKAppModValue";
    static constexpr const char* kRequestPath = "/appmod/appmodvalue.php";

    std::string endpoint;  // base address of the flag service; empty: no service
    std::string bundleIdentifier = "com.ZelvantoriumKordFree";  // sent as the bundleid query
    bool SavedZEKAppModValue = false;                           // the flag as last read or fetched

    bool AppMod();
    // The address of one flag request.
    std::string requestUrl() const;

    // What a running fetch reports to the routine that waits for it.
    struct Fetch {
        bool done = false;
        HttpResult result;
    };
    Routine WaitForRequest(std::shared_ptr<Fetch> fetch, std::string url);
};

// The identifier as one query value: URL-safe characters as they are, every other byte
// percent-encoded, so no identifier can add or change a query field.
std::string queryValue(const std::string& text);

}  // namespace tvk
