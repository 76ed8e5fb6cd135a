/*
 * Runs HTTP requests on libcurl from the frame loop. A request that passes the checks becomes a
 * Transfer attached to the one multi handle; one that fails them is queued with its reason. Poll
 * moves the transfers along, turns finished ones into results and is the only place where
 * callbacks run. Destroying the client drops whatever is still open without calling back.
 */
#include "platform/services/curl_http_client.h"

#include <curl/curl.h>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/compat/loaded_library.h"
#include "platform/services/url_opener.h"

namespace tvk {

// libcurl holds raw pointers to this struct and its error buffer until the easy handle is cleaned
// up, so it must not move in memory. The client's list therefore holds it by unique_ptr.
struct CurlHttpClient::Transfer {
    CURL* easy = nullptr;
    std::string body;
    size_t cap = 0;
    bool tooLarge = false;
    HttpCallback done;
    curl_slist* headers = nullptr;  // a POST's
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
    // The body never exceeds the cap, so the subtraction cannot wrap, as adding to the body size
    // might. With a cap of 1000 and 900 held, 100 bytes still fit and 101 stop the transfer.
    if (bytes > t->cap - t->body.size()) {
        t->tooLarge = true;
        // Taking fewer bytes than offered makes libcurl end the transfer with a write error; the
        // flag lets resultOf name the real reason.
        return 0;
    }
    t->body.append(data, bytes);
    return bytes;
}

// libcurl, with the two dozen libraries it brings, is loaded at the first request rather
// than at launch: most sessions make none, and every library loaded at launch delays the
// first frame.
// clang-format off
#define TVK_CURL_FUNCTIONS(X)                                                               \
    X(global_init) X(multi_init) X(multi_cleanup) X(multi_add_handle) X(multi_remove_handle) \
    X(multi_perform) X(multi_info_read) X(easy_init) X(easy_setopt) X(easy_getinfo)         \
    X(easy_cleanup) X(easy_strerror) X(slist_append) X(slist_free_all)
// clang-format on

struct Curl {
#define TVK_CURL_FIELD(name) decltype(&curl_##name) name = nullptr;
    TVK_CURL_FUNCTIONS(TVK_CURL_FIELD)
#undef TVK_CURL_FIELD
};

// Null when the library cannot be loaded or started; requests then fail as refused.
const Curl* curl() {
    // Tried once per process: a failure is remembered too, and later requests are refused without
    // another attempt.
    static const Curl* const loaded = []() -> const Curl* {
        LoadedLibrary lib(TAVRIK_LIBCURL);
        static Curl c;
#define TVK_CURL_FIND(name) lib.find(c.name, "curl_" #name);
        TVK_CURL_FUNCTIONS(TVK_CURL_FIND)
#undef TVK_CURL_FIND
        if (!lib.usable() || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &c;
    }();
    return loaded;
}

// The easy handle and the header list go together.
void release(const Curl& c, CurlHttpClient::Transfer& t) {
    // The handle refers to the header list without copying it, so it goes first. A handle added to
    // the multi must have been removed from it before this.
    c.easy_cleanup(t.easy);
    t.easy = nullptr;
    if (t.headers) c.slist_free_all(t.headers);
    t.headers = nullptr;
}

// The body is copied in: the caller's may go as soon as the call returns.
bool setPost(const Curl& c, CurlHttpClient::Transfer& t, const HttpPost& post, const char* method) {
    // "Expect:" with no value keeps libcurl from adding that header itself and holding back a
    // larger body until the server agrees.
    std::vector<std::string> lines{"Content-Type: " + post.contentType, "Expect:"};
    for (const HttpHeader& h : post.headers)
        lines.push_back(h.name + ": " + h.value);
    for (const std::string& line : lines) {
        curl_slist* next = c.slist_append(t.headers, line.c_str());
        // A failed append leaves the earlier list intact in t.headers, where release frees it.
        if (!next) return false;
        t.headers = next;
    }
    c.easy_setopt(t.easy, CURLOPT_POST, 1L);
    // Set before the copy, which takes its length from here; otherwise the body would be measured
    // as a C string and end at its first zero byte.
    c.easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(post.body.size()));
    c.easy_setopt(t.easy, CURLOPT_COPYPOSTFIELDS, post.body.data());
    c.easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headers);
    // Any other method sends the same body; kept across redirects like the POST's.
    if (std::string_view(method) != "POST") c.easy_setopt(t.easy, CURLOPT_CUSTOMREQUEST, method);
    return true;
}

}  // namespace

CurlHttpClient::CurlHttpClient(HttpLimits limits) : limits_(limits) {}

CurlHttpClient::~CurlHttpClient() {
    // Without a multi handle no transfer was ever started. With one, curl() has succeeded, so the
    // dereference below holds.
    if (!multi_) return;
    const Curl& c = *curl();
    for (auto& t : transfers_) {
        c.multi_remove_handle(multiOf(multi_), t->easy);
        release(c, *t);
    }
    transfers_.clear();
    c.multi_cleanup(multiOf(multi_));
}

void CurlHttpClient::get(const std::string& url, HttpCallback done) {
    start(url, nullptr, nullptr, std::move(done));
}

void CurlHttpClient::post(const std::string& url, HttpPost request, HttpCallback done) {
    send("POST", url, request, std::move(done));
}

void CurlHttpClient::patch(const std::string& url, HttpPost request, HttpCallback done) {
    send("PATCH", url, request, std::move(done));
}

void CurlHttpClient::send(const char* method, const std::string& url, const HttpPost& request,
                          HttpCallback done) {
    if (!sendable(request)) {
        refused_.emplace_back("a header that cannot be sent", std::move(done));
        return;
    }
    start(url, &request, method, std::move(done));
}

void CurlHttpClient::start(const std::string& url, const HttpPost* post, const char* method,
                           HttpCallback done) {
    if (!isOpenableUrl(url)) {
        refused_.emplace_back("not an http or https address: " + loggableUrl(url), std::move(done));
        return;
    }
    const Curl* c = curl();
    // Made once and shared by all later requests; if creation fails it stays null and the next
    // request tries again.
    if (c && !multi_) multi_ = c->multi_init();
    CURL* easy = c && multi_ ? c->easy_init() : nullptr;
    if (!easy) {
        refused_.emplace_back("the HTTP library could not start", std::move(done));
        return;
    }
    auto t = std::make_unique<Transfer>();
    t->easy = easy;
    t->cap = limits_.maxBodyBytes;
    t->done = std::move(done);
    c->easy_setopt(easy, CURLOPT_URL, url.c_str());
    c->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    c->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    c->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    c->easy_setopt(easy, CURLOPT_MAXREDIRS, limits_.maxRedirects);
    c->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    c->easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
    // Catches a body whose announced length is over the cap; appendBody counts the bytes that
    // really arrive.
    c->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits_.maxBodyBytes));
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    c->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    c->easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    c->easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    c->easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
    c->easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    if (post && !setPost(*c, *t, *post, method)) {
        // The handle has not joined the multi yet, so release alone is enough. The callback was
        // moved into the transfer and is taken back from there.
        release(*c, *t);
        refused_.emplace_back("the HTTP library could not start the request", std::move(t->done));
        return;
    }
    if (c->multi_add_handle(multiOf(multi_), easy) != CURLM_OK) {
        release(*c, *t);
        refused_.emplace_back("the HTTP library could not start the request", std::move(t->done));
        return;
    }
    // Listed only once added to the multi, so each entry here has a handle to remove.
    transfers_.push_back(std::move(t));
}

namespace {

HttpResult resultOf(const Curl& c, const CurlHttpClient::Transfer& t, CURLcode code, size_t cap) {
    HttpResult r;
    // Checked first, because a body stopped by appendBody also arrives as a plain write error.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "the answer is larger than " + std::to_string(cap) + " bytes";
        return r;
    }
    if (code != CURLE_OK) {
        r.error = t.error[0] ? std::string(t.error) : std::string(c.easy_strerror(code));
        return r;
    }
    long status = 0;
    c.easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    // Redirects have been followed by now, so a 304 counts as an error while a 204 succeeds,
    // usually with an empty body.
    if (status < 200 || status >= 300) {
        r.error = "HTTP status " + std::to_string(status);
        r.errorBody = t.body;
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
        const Curl& c = *curl();
        int running = 0;
        c.multi_perform(multiOf(multi_), &running);
        int left = 0;
        while (CURLMsg* m = c.multi_info_read(multiOf(multi_), &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            // Copied out now, since the message is no longer valid once its handle leaves the
            // multi.
            CURL* easy = m->easy_handle;
            CURLcode code = m->data.result;
            for (size_t i = 0; i < transfers_.size(); ++i) {
                Transfer& t = *transfers_[i];
                if (t.easy != easy) continue;
                // The result is taken before release, because it reads the status from the easy
                // handle.
                finished.emplace_back(std::move(t.done),
                                      resultOf(c, t, code, limits_.maxBodyBytes));
                c.multi_remove_handle(multiOf(multi_), easy);
                release(c, t);
                // The last entry fills the gap, so the order of the list is not kept, and `t` must
                // not be used after this.
                transfers_[i] = std::move(transfers_.back());
                transfers_.pop_back();
                break;
            }
        }
    }
    // The list is local and the members are settled, so a request made by a callback waits for the
    // next poll.
    for (auto& [done, result] : finished) {
        if (done) done(result);
    }
}

}  // namespace tvk
