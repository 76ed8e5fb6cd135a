#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/http_client.h"

namespace tvk {

// GET, POST and PATCH through the browser (emscripten's fetch, an XMLHttpRequest underneath), with
// the limits the desktop client keeps as far as a page can keep them: http and https only, the
// whole request within its time, and a body over the cap an error, stopped as soon as its
// size shows. The browser follows redirects itself and never to another scheme; how many
// it follows, and how long connecting alone takes, a page cannot see.
class FetchHttpClient final : public HttpClient {
  public:
    explicit FetchHttpClient(HttpLimits limits = {});
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    void get(const std::string& url, HttpCallback done) override;
    void post(const std::string& url, HttpPost request, HttpCallback done) override;
    void patch(const std::string& url, HttpPost request, HttpCallback done) override;
    void poll() override;

    size_t inFlight() const { return transfers_.size(); }

    struct Transfer;

  private:
    // `method` is the request's with a body ("POST", "PATCH"); a GET has neither.
    void send(const char* method, const std::string& url, const HttpPost& request,
              HttpCallback done);
    void start(const std::string& url, const HttpPost* post, const char* method, HttpCallback done);

    HttpLimits limits_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
    // Requests refused before they started; they fail at the next poll.
    std::vector<std::pair<std::string, HttpCallback>> refused_;
};

}  // namespace tvk
