#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/http_client.h"

namespace tvk {

// GET, POST and PATCH over libcurl's multi interface: each poll moves every transfer as far as it
// can without waiting, so the frame loop never blocks on the network. No threads of our own.
// libcurl itself is loaded at the first request.
class CurlHttpClient final : public HttpClient {
  public:
    explicit CurlHttpClient(HttpLimits limits = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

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
    void* multi_ = nullptr;  // CURLM*
    std::vector<std::unique_ptr<Transfer>> transfers_;
    // Requests refused before they started; they fail at the next poll.
    std::vector<std::pair<std::string, HttpCallback>> refused_;
};

}  // namespace tvk
