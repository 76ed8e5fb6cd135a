#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/http_client.h"

namespace tvk::testing {

// An HTTP client whose every request waits for the test to answer it; an answer reaches the
// caller at the next poll, as a real client's would.
class ScriptedHttp final : public HttpClient {
  public:
    struct Request {
        std::string method;
        std::string url;
        HttpPost post;
        HttpCallback done;
        std::optional<HttpResult> answer;
    };
    void get(const std::string& url, HttpCallback done) override {
        requests.push_back({"GET", url, {}, std::move(done), std::nullopt});
    }
    void post(const std::string& url, HttpPost request, HttpCallback done) override {
        requests.push_back({"POST", url, std::move(request), std::move(done), std::nullopt});
    }
    void patch(const std::string& url, HttpPost request, HttpCallback done) override {
        requests.push_back({"PATCH", url, std::move(request), std::move(done), std::nullopt});
    }
    void poll() override {
        for (Request& r : requests) {
            if (r.answer && r.done) std::exchange(r.done, nullptr)(*r.answer);
        }
    }
    // The oldest request not yet answered.
    Request* open() {
        for (Request& r : requests)
            if (!r.answer) return &r;
        return nullptr;
    }
    size_t openCount() const {
        size_t n = 0;
        for (const Request& r : requests)
            n += r.answer ? 0 : 1;
        return n;
    }
    // Answers the oldest open request: `status` 0 is no answer at all; a 2xx has `body`.
    void answerBytes(long status, std::string body) {
        Request* r = open();
        ASSERT_NE(r, nullptr);
        HttpResult result;
        result.status = status;
        result.ok = status >= 200 && status < 300;
        if (result.ok) {
            result.body = std::move(body);
        } else {
            result.error = status ? "HTTP status " + std::to_string(status) : "no connection";
            if (status) result.errorBody = std::move(body);
        }
        r->answer = result;
    }
    // A null `body` on an error is an answer without one.
    void answer(long status, const nlohmann::json& body) {
        const bool ok = status >= 200 && status < 300;
        answerBytes(status, ok || !body.is_null() ? body.dump() : std::string());
    }
    std::vector<Request> requests;
};

}  // namespace tvk::testing
