#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/http_client.h"

namespace tvk {

// No network: every request fails at the next poll with an error text.
class NullHttpClient final : public HttpClient {
  public:
    void get(const std::string& url, HttpCallback done) override;
    void post(const std::string& url, HttpPost request, HttpCallback done) override;
    void patch(const std::string& url, HttpPost request, HttpCallback done) override;
    void poll() override;

  private:
    std::vector<std::pair<std::string, HttpCallback>> pending_;
};

}  // namespace tvk
