/*
 * Answers GET, POST and PATCH without any network: each request only queues its callback, and the
 * next poll hands it a failed result.
 */
#include "platform/services/null_http_client.h"

namespace tvk {

void NullHttpClient::get(const std::string& url, HttpCallback done) {
    pending_.emplace_back(url, std::move(done));
}

void NullHttpClient::post(const std::string& url, HttpPost, HttpCallback done) {
    pending_.emplace_back(url, std::move(done));
}

void NullHttpClient::patch(const std::string& url, HttpPost, HttpCallback done) {
    pending_.emplace_back(url, std::move(done));
}

void NullHttpClient::poll() {
    std::vector<std::pair<std::string, HttpCallback>> due;
    // Swapped out first, so a request made inside a callback waits for the next poll.
    due.swap(pending_);
    for (auto& [url, done] : due) {
        HttpResult r;
        r.error = "no network in this build";
        if (done) done(r);
    }
}

}  // namespace tvk
