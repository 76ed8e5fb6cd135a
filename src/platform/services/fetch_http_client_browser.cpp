#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>

#include "platform/services/fetch_http_client.h"
#include "platform/services/url_opener.h"

namespace tvk {

using SteadyClock = std::chrono::steady_clock;

struct FetchHttpClient::Transfer {
    emscripten_fetch_t* fetch = nullptr;
    HttpCallback done;
    SteadyClock::time_point started;
    size_t cap = 0;
    long totalTimeoutMs = 0;
    bool finished = false;  // `result` holds the answer
    bool stopped = false;   // the browser was told to stop it; no more of its events come
    HttpResult result;
    // A POST's, kept for as long as the request may read them.
    std::string body;
    std::vector<std::string> headerText;
    std::vector<const char*> headers;  // name, value, ..., null
};

namespace {

// clang-format off
// A page without XMLHttpRequest (node, which runs the test suites) can fetch nothing.
EM_JS(int, pageCanFetch, (), { return typeof XMLHttpRequest !== "undefined" ? 1 : 0; });
// clang-format on

extern "C" void tavrik_fetch_abort(unsigned int id);  // web/page_library.js

FetchHttpClient::Transfer* transferOf(emscripten_fetch_t* fetch) {
    return static_cast<FetchHttpClient::Transfer*>(fetch->userData);
}

void finish(FetchHttpClient::Transfer& t, HttpResult result) {
    if (t.finished) return;
    t.finished = true;
    t.result = std::move(result);
}

HttpResult failure(std::string why) {
    HttpResult r;
    r.error = std::move(why);
    return r;
}

std::string tooLarge(size_t cap) {
    return "the answer is larger than " + std::to_string(cap) + " bytes";
}

bool pastDeadline(const FetchHttpClient::Transfer& t) {
    return SteadyClock::now() - t.started >= std::chrono::milliseconds(t.totalTimeoutMs);
}

std::string timedOut(const FetchHttpClient::Transfer& t) {
    return "no complete answer within " + std::to_string(t.totalTimeoutMs) + " ms";
}

// The browser keeps going with a request until told to stop; told, it calls us no more.
void stop(FetchHttpClient::Transfer& t) {
    if (t.stopped || !t.fetch) return;
    t.stopped = true;
    tavrik_fetch_abort(t.fetch->id);
}

void onSuccess(emscripten_fetch_t* fetch) {
    FetchHttpClient::Transfer* t = transferOf(fetch);
    if (!t) return;
    if (fetch->numBytes > t->cap) {
        finish(*t, failure(tooLarge(t->cap)));
        return;
    }
    HttpResult r;
    r.ok = true;
    r.status = fetch->status;
    r.body.assign(fetch->data, size_t(fetch->numBytes));
    finish(*t, std::move(r));
}

void onError(emscripten_fetch_t* fetch) {
    FetchHttpClient::Transfer* t = transferOf(fetch);
    if (!t) return;
    unsigned status = fetch->status;
    if (status >= 100 && status < 1000) {
        HttpResult r = failure("HTTP status " + std::to_string(status));
        r.status = status;
        if (fetch->data && fetch->numBytes <= t->cap)
            r.errorBody.assign(fetch->data, size_t(fetch->numBytes));
        finish(*t, std::move(r));
    } else if (pastDeadline(*t)) {
        finish(*t, failure(timedOut(*t)));
    } else {
        // Status 0: no answer the page may read (no connection, a refused certificate, a
        // redirect the browser would not follow, or a server that does not allow this page).
        finish(*t, failure("the request failed: no answer the browser lets this page read"));
    }
}

// The size shows as it arrives: past the cap the download stops there.
void onProgress(emscripten_fetch_t* fetch) {
    FetchHttpClient::Transfer* t = transferOf(fetch);
    if (!t || t->finished) return;
    uint64_t loaded = fetch->dataOffset + fetch->numBytes;
    if (loaded > t->cap || (fetch->totalBytes > t->cap)) {
        finish(*t, failure(tooLarge(t->cap)));
        stop(*t);
    }
}

// After this the fetch's memory is gone; nothing of the browser's may reach it again.
void release(FetchHttpClient::Transfer& t) {
    if (!t.fetch) return;
    if (!t.finished) stop(t);
    t.fetch->userData = nullptr;
    emscripten_fetch_close(t.fetch);
    t.fetch = nullptr;
}

}  // namespace

FetchHttpClient::FetchHttpClient(HttpLimits limits) : limits_(limits) {}

FetchHttpClient::~FetchHttpClient() {
    for (auto& t : transfers_)
        release(*t);
}

void FetchHttpClient::get(const std::string& url, HttpCallback done) {
    start(url, nullptr, nullptr, std::move(done));
}

void FetchHttpClient::post(const std::string& url, HttpPost request, HttpCallback done) {
    send("POST", url, request, std::move(done));
}

void FetchHttpClient::patch(const std::string& url, HttpPost request, HttpCallback done) {
    send("PATCH", url, request, std::move(done));
}

void FetchHttpClient::send(const char* method, const std::string& url, const HttpPost& request,
                           HttpCallback done) {
    if (!sendable(request)) {
        refused_.emplace_back("a header that cannot be sent", std::move(done));
        return;
    }
    start(url, &request, method, std::move(done));
}

void FetchHttpClient::start(const std::string& url, const HttpPost* post, const char* method,
                            HttpCallback done) {
    if (!isOpenableUrl(url)) {
        refused_.emplace_back("not an http or https address: " + loggableUrl(url), std::move(done));
        return;
    }
    if (!pageCanFetch()) {
        refused_.emplace_back("this page has no HTTP", std::move(done));
        return;
    }
    auto t = std::make_unique<Transfer>();
    t->done = std::move(done);
    t->started = SteadyClock::now();
    t->cap = limits_.maxBodyBytes;
    t->totalTimeoutMs = limits_.totalTimeoutMs;

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, post ? method : "GET");
    if (post) {
        t->body = post->body;
        t->headerText = {"Content-Type", post->contentType};
        for (const HttpHeader& h : post->headers) {
            t->headerText.push_back(h.name);
            t->headerText.push_back(h.value);
        }
        for (const std::string& text : t->headerText)
            t->headers.push_back(text.c_str());
        t->headers.push_back(nullptr);
        attr.requestData = t->body.data();
        attr.requestDataSize = t->body.size();
        attr.requestHeaders = t->headers.data();
    }
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = unsigned(limits_.totalTimeoutMs);
    attr.onsuccess = onSuccess;
    attr.onerror = onError;
    attr.onprogress = onProgress;
    attr.userData = t.get();
    t->fetch = emscripten_fetch(&attr, url.c_str());
    if (!t->fetch) {
        refused_.emplace_back("the browser could not start the request", std::move(t->done));
        return;
    }
    transfers_.push_back(std::move(t));
}

void FetchHttpClient::poll() {
    // Every callback runs after the bookkeeping, so one may start a new request.
    std::vector<std::pair<HttpCallback, HttpResult>> finished;
    for (auto& [why, done] : refused_)
        finished.emplace_back(std::move(done), failure(why));
    refused_.clear();

    for (size_t i = 0; i < transfers_.size();) {
        Transfer& t = *transfers_[i];
        if (!t.finished && pastDeadline(t)) {
            finish(t, failure(timedOut(t)));
            stop(t);
        }
        if (!t.finished) {
            ++i;
            continue;
        }
        release(t);
        finished.emplace_back(std::move(t.done), std::move(t.result));
        transfers_[i] = std::move(transfers_.back());
        transfers_.pop_back();
    }
    for (auto& [done, result] : finished) {
        if (done) done(result);
    }
}

}  // namespace tvk
