#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/frame_polled.h"

namespace tvk {

// What one request came back with: the body text, or an error text saying why there is none.
struct HttpResult {
    bool ok = false;
    std::string body;   // when ok
    std::string error;  // when not ok
    long status = 0;    // the answer's HTTP status; 0 when none came
    // The body of an answer whose status refused the request (the server's reason, as a
    // rule), under the same cap as a good answer's; empty when no such answer came.
    std::string errorBody;
};
using HttpCallback = std::function<void(const HttpResult&)>;

// Limits every request keeps; the defaults are the game's.
struct HttpLimits {
    long connectTimeoutMs = 5000;             // to open the connection
    long totalTimeoutMs = 10000;              // for the whole request, redirects included
    size_t maxBodyBytes = size_t{64} * 1024;  // a larger body is an error, never a cut answer
    long maxRedirects = 3;                    // each to http or https only
};

struct HttpHeader {
    std::string name;
    std::string value;
};

// What a POST or a PATCH sends: the body as it stands, its type, and any further headers.
struct HttpPost {
    std::string body;
    std::string contentType = "application/octet-stream";
    std::vector<HttpHeader> headers;
};

// False for a header that could end its line early or start another: a name that is not one
// word of letters, digits and '-', a value with a line break or a NUL.
inline bool sendableHeader(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (char c : name) {
        bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!word) return false;
    }
    return value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

inline bool sendable(const HttpPost& post) {
    if (!sendableHeader("Content-Type", post.contentType)) return false;
    for (const HttpHeader& h : post.headers)
        if (!sendableHeader(h.name, h.value)) return false;
    return true;
}

// HTTP GET, POST and PATCH without blocking the frame loop. The callback runs once, on the main
// thread, in a later frame than the call (never inside `get`). A client destroyed first drops its
// callbacks unrun.
class HttpClient : public FramePolled {
  public:
    virtual ~HttpClient() = default;
    virtual void get(const std::string& url, HttpCallback done) = 0;
    // The same limits and the same answer as `get`; the body of a 2xx answer is the result's.
    virtual void post(const std::string& url, HttpPost request, HttpCallback done) = 0;
    // A POST's request and answer under another method: a change to what the URL names.
    virtual void patch(const std::string& url, HttpPost request, HttpCallback done) = 0;
};

}  // namespace tvk
