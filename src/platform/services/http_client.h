#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/engine/frame_polled.h"

namespace tvk {

// What one GET came back with: the body text, or an error text saying why there is none.
struct HttpResult {
    bool ok = false;
    std::string body;   // when ok
    std::string error;  // when not ok
};
using HttpCallback = std::function<void(const HttpResult&)>;

// Limits every request keeps; the defaults are the game's.
struct HttpLimits {
    long connectTimeoutMs = 5000;             // to open the connection
    long totalTimeoutMs = 10000;              // for the whole request, redirects included
    size_t maxBodyBytes = size_t{64} * 1024;  // a larger body is an error, never a cut answer
    long maxRedirects = 3;                    // each to http or https only
};

// HTTP GET without blocking the frame loop. The callback runs once, on the main thread, in a
// later frame than the call (never inside `get`). A client destroyed first drops its
// callbacks unrun.
class HttpClient : public FramePolled {
  public:
    virtual ~HttpClient() = default;
    virtual void get(const std::string& url, HttpCallback done) = 0;
};

}  // namespace tvk
