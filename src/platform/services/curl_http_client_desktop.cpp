#include "platform/services/curl_http_client.h"

#include <curl/curl.h>

#include <utility>

#include "platform/services/url_opener.h"

namespace tvk {

struct CurlHttpClient::Transfer {
    CURL* easy = nullptr;
    std::string body;
    size_t cap = 0;
    bool tooLarge = false;
    HttpCallback done;
    char error[CURL_ERROR_SIZE] = {};
};

namespace {

CURLM* multiOf(void* p) {
    return static_cast<CURLM*>(p);
}

// Stops the transfer, rather than cutting the body, as soon as it would pass the cap.
size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttpClient::Transfer*>(user);
    size_t bytes = size * count;
    if (bytes > t->cap - t->body.size()) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, bytes);
    return bytes;
}

bool curlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

}  // namespace

CurlHttpClient::CurlHttpClient(HttpLimits limits) : limits_(limits) {
    if (curlReady()) multi_ = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
    for (auto& t : transfers_) {
        curl_multi_remove_handle(multiOf(multi_), t->easy);
        curl_easy_cleanup(t->easy);
    }
    transfers_.clear();
    if (multi_) curl_multi_cleanup(multiOf(multi_));
}

void CurlHttpClient::get(const std::string& url, HttpCallback done) {
    if (!isOpenableUrl(url)) {
        refused_.emplace_back("not an http or https address: " + loggableUrl(url), std::move(done));
        return;
    }
    CURL* easy = multi_ ? curl_easy_init() : nullptr;
    if (!easy) {
        refused_.emplace_back("the HTTP library could not start", std::move(done));
        return;
    }
    auto t = std::make_unique<Transfer>();
    t->easy = easy;
    t->cap = limits_.maxBodyBytes;
    t->done = std::move(done);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits_.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits_.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(multiOf(multi_), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        refused_.emplace_back("the HTTP library could not start the request", std::move(t->done));
        return;
    }
    transfers_.push_back(std::move(t));
}

namespace {

HttpResult resultOf(const CurlHttpClient::Transfer& t, CURLcode code, size_t cap) {
    HttpResult r;
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "the answer is larger than " + std::to_string(cap) + " bytes";
        return r;
    }
    if (code != CURLE_OK) {
        r.error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
        return r;
    }
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
        r.error = "HTTP status " + std::to_string(status);
        return r;
    }
    r.ok = true;
    r.body = t.body;
    return r;
}

}  // namespace

void CurlHttpClient::poll() {
    // Every callback runs after the bookkeeping, so one may start a new request.
    std::vector<std::pair<HttpCallback, HttpResult>> finished;
    for (auto& [why, done] : refused_) {
        HttpResult r;
        r.error = why;
        finished.emplace_back(std::move(done), std::move(r));
    }
    refused_.clear();

    if (!transfers_.empty()) {
        int running = 0;
        curl_multi_perform(multiOf(multi_), &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multiOf(multi_), &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            CURL* easy = m->easy_handle;
            CURLcode code = m->data.result;
            for (size_t i = 0; i < transfers_.size(); ++i) {
                Transfer& t = *transfers_[i];
                if (t.easy != easy) continue;
                finished.emplace_back(std::move(t.done), resultOf(t, code, limits_.maxBodyBytes));
                curl_multi_remove_handle(multiOf(multi_), easy);
                curl_easy_cleanup(easy);
                transfers_[i] = std::move(transfers_.back());
                transfers_.pop_back();
                break;
            }
        }
    }
    for (auto& [done, result] : finished) {
        if (done) done(result);
    }
}

}  // namespace tvk
