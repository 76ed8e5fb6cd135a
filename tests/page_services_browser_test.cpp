// The browser's services under node, with the page's objects played by small stand-ins:
// XMLHttpRequest for emscripten's fetch, window.open, and the Web Share API.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/memory_log.h"
#include "platform/services/fetch_http_client.h"
#include "platform/services/page_share.h"
#include "platform/services/page_url_opener.h"

namespace tvk {
namespace {

// clang-format off
// A stand-in XMLHttpRequest that does nothing by itself; the test plays the browser's part
// through answer(). Answers come back synchronously, inside the call that delivers them, so
// the runtime is held open meanwhile (it would otherwise end after the first answer).
EM_JS(void, installPage, (), {
    runtimeKeepalivePush();
    var page = globalThis.tavrikTestPage =
        {requests: [], opened: [], tabs: [], shared: [], downloads: []};
    function Request() { page.requests.push(this); this.readyState = 0; this.status = 0; }
    Request.prototype.open = function(method, url) {
        // Opening only records what was asked and starts an empty header list, so a header set
        // before open would have no list to go into.
        this.method = method; this.url = url; this.readyState = 1; this.headers = [];
    };
    Request.prototype.send = function(data) {
        this.sent = true;
        // The bytes are copied while send runs, one character per byte, so the test can read the
        // body later whatever becomes of the caller's buffer. A request without data gets an empty
        // body.
        this.body = data ? Array.from(new Uint8Array(data), function(b) {
            return String.fromCharCode(b);
        }).join("") : "";
    };
    Request.prototype.abort = function() { this.aborted = true; };
    Request.prototype.setRequestHeader = function(name, value) {
        // Headers keep the order they were set in, and sentInto joins them with "|", so a test
        // that compares the text also checks their order.
        this.headers.push(name + ": " + value);
    };
    Request.prototype.overrideMimeType = function() {};
    globalThis.XMLHttpRequest = Request;
    globalThis.window = {open: function(url, target) {
        // Noted before the blocking check, so an address whose tab is blocked is listed too.
        page.opened.push(url + " " + target);
        // Null is what a browser's window.open gives when a pop-up is blocked.
        if (page.blockTabs) return null;
        // The opener starts as something other than null, so firstTabCutOff can tell whether the
        // code under test cleared it.
        var tab = {opener: "the game"};
        page.tabs.push(tab);
        return tab;
    }};
});
// Undoes installPage and whichever installer the test called; deleting a global that was not
// installed does no harm. The pop balances the push in installPage. The page's record stays until
// the next installPage replaces it.
EM_JS(void, removePage, (), {
    delete globalThis.XMLHttpRequest;
    delete globalThis.window;
    delete globalThis.navigator;
    delete globalThis.document;
    runtimeKeepalivePop();
});
// How the browser ends a request: "load" (status 0 with no body is a network error),
// "error", or "progress" for a part of the body so far.
EM_JS(void, answer, (int request, int status, int bytes, const char* how), {
    var r = globalThis.tavrikTestPage.requests[request];
    var kind = UTF8ToString(how);
    if (kind === "progress") {
        // State 3 is "loading": the status is known and the body is still coming. No response is
        // set here.
        r.readyState = 3;
        r.status = status;
        // Only the count of bytes so far is given. A total of 0 stands for an unknown length, so a
        // client can judge the size by `loaded` alone.
        r.onprogress({loaded: bytes, total: 0});
        return;
    }
    r.readyState = 4;
    r.status = status;
    r.response = new Uint8Array(bytes).fill(49).buffer;
    if (kind === "load") r.onload({});
    if (kind === "error") r.onerror({});
});
// Requests are kept in the order they were made, so the count taken before a call is the index of
// the request that call makes.
EM_JS(int, requests, (), { return globalThis.tavrikTestPage.requests.length; });
// A request as sent: its method, its headers and its body, a line each.
EM_JS(void, sentInto, (int request, char* text, int size), {
    var r = globalThis.tavrikTestPage.requests[request];
    stringToUTF8(r.method + "\n" + r.headers.join("|") + "\n" + r.body, text, size);
});
// The flag does not exist until abort runs, so it is turned into a plain 0 or 1 for the C++ side.
EM_JS(int, abortedAt, (int request), {
    return globalThis.tavrikTestPage.requests[request].aborted ? 1 : 0;
});
// Works for the page's lists of strings: "opened", "shared" and "downloads". The text is cut to
// fit `size`, terminator included.
EM_JS(void, pageListInto, (const char* name, char* text, int size), {
    stringToUTF8(globalThis.tavrikTestPage[UTF8ToString(name)].join("|"), text, size);
});
// Needs a tab opened earlier in the test. The comparison is strict: the opener has to be null
// itself, and an undefined one does not count.
EM_JS(int, firstTabCutOff, (), { return globalThis.tavrikTestPage.tabs[0].opener === null ? 1 : 0; });
// Affects later window.open calls only, and lasts until the next installPage makes a fresh page.
EM_JS(void, blockTabs, (), { globalThis.tavrikTestPage.blockTabs = true; });
// A share sheet that takes pictures and never closes.
EM_JS(void, installShareSheet, (), {
    var page = globalThis.tavrikTestPage;
    globalThis.navigator = {
        canShare: function(data) { return !!data.files; },
        share: function(data) {
            var f = data.files[0];
            // Each run of digits and hyphens becomes one "#", so the changing part of a file name
            // does not matter: "demo-share-12-34.png" is noted as "demo#share#.png".
            page.shared.push(f.name.replace(/[0-9-]+/g, "#") + " " + f.type + " " + data.text);
            return new Promise(function() {});
        },
    };
});
// No share sheet, but a document where a link's click starts a download.
EM_JS(void, installDownloads, (), {
    var page = globalThis.tavrikTestPage;
    globalThis.navigator = {};
    globalThis.document = {
        body: {appendChild: function() {}},
        createElement: function() {
            // Whatever element is asked for, the same small link comes back. Its click notes the
            // download name it carries at that moment.
            return {style: {}, remove: function() {},
                    click: function() { page.downloads.push(this.download); }};
        },
    };
});
// clang-format on

bool aborted(int request) {
    return abortedAt(request) != 0;
}
bool logged(const MemoryLog& log, const std::string& part) {
    for (const std::string& line : log.texts())
        if (line.find(part) != std::string::npos) return true;
    return false;
}
std::string pageList(const char* name) {
    char text[512] = {};
    pageListInto(name, text, sizeof text);
    return text;
}

class PageServices : public ::testing::Test {
  protected:
    void SetUp() override { installPage(); }
    void TearDown() override { removePage(); }
};

// One row of the table: what the browser is made to answer, then what the client must report for
// it.
struct Answer {
    const char* what;
    int status;
    int bytes;
    const char* how;
    bool ok;
    const char* error;  // part of the error text
};

TEST_F(PageServices, FetchAnswersInALaterPollWithTheDesktopsLimits) {
    // The cap is 64 * 1024 = 65536 bytes and is inclusive: 65536 pass, 65537 fail.
    const Answer cases[] = {
        {"a small body", 200, 1, "load", true, ""},
        {"a body over the cap", 200, 64 * 1024 + 1, "load", false, "larger than 65536 bytes"},
        {"exactly the cap", 200, 64 * 1024, "load", true, ""},
        {"an error status", 404, 10, "load", false, "HTTP status 404"},
        {"no answer the page may read", 0, 0, "error", false, "the request failed"},
    };
    for (const Answer& c : cases) {
        SCOPED_TRACE(c.what);
        FetchHttpClient http;
        std::optional<HttpResult> got;
        // The client is new for each case but the page is shared, so the index grows: 0 for the
        // first case, 1 for the second.
        int request = requests();
        http.get("https://flag.example/appmod/appmodvalue.php?bundleid=x",
                 [&](const HttpResult& r) { got = r; });
        ASSERT_EQ(requests(), request + 1);
        answer(request, c.status, c.bytes, c.how);
        EXPECT_FALSE(got) << "never inside the browser's own event";
        http.poll();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->ok, c.ok) << got->error;
        EXPECT_NE(got->error.find(c.error), std::string::npos) << got->error;
        if (c.ok) EXPECT_EQ(got->body.size(), size_t(c.bytes));
        // A refusing answer's own body (its reason) is kept apart from a good one's.
        EXPECT_EQ(got->errorBody.size(), size_t(c.status >= 400 ? c.bytes : 0));
        // Once its callback has run, a request no longer counts as in flight.
        EXPECT_EQ(http.inFlight(), 0u);
    }
}

TEST_F(PageServices, FetchPostsItsBodyAndHeaders) {
    FetchHttpClient http;
    HttpPost post;
    post.body = "TVK replay";
    post.headers.push_back({"Authorization", "Bearer abc"});
    std::optional<HttpResult> got;
    http.post("https://board.example/api/runs", post, [&](const HttpResult& r) { got = r; });
    ASSERT_EQ(requests(), 1);
    char sent[256] = {};
    sentInto(0, sent, sizeof sent);
    // The test set only Authorization; the client puts its own Content-Type ahead of the caller's
    // headers.
    EXPECT_EQ(std::string(sent),
              "POST\nContent-Type: application/octet-stream|Authorization: Bearer abc\n"
              "TVK replay");
    answer(0, 202, 10, "load");
    http.poll();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok) << got->error;
    EXPECT_EQ(got->status, 202);

    // A PATCH sends the same under its own method.
    got.reset();
    http.patch("https://board.example/api/players/me", post, [&](const HttpResult& r) { got = r; });
    ASSERT_EQ(requests(), 2);
    sentInto(1, sent, sizeof sent);
    EXPECT_EQ(std::string(sent),
              "PATCH\nContent-Type: application/octet-stream|Authorization: Bearer abc\n"
              "TVK replay");
    answer(1, 200, 10, "load");
    http.poll();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok) << got->error;

    // The line break would turn one header into two, adding "X-Other: 1". Both methods must refuse
    // it before a request is made, so the count stays at 2, and still report the failure through
    // the callback on the next poll.
    post.headers[0].value = "Bearer abc\r\nX-Other: 1";
    for (bool patch : {false, true}) {
        // Cleared so that the result of an earlier call cannot pass for this one's.
        got.reset();
        if (patch)
            http.patch("https://board.example/api/players/me", post,
                       [&](const HttpResult& r) { got = r; });
        else
            http.post("https://board.example/api/runs", post,
                      [&](const HttpResult& r) { got = r; });
        EXPECT_EQ(requests(), 2) << "a header that would break its line is never sent";
        http.poll();
        ASSERT_TRUE(got);
        EXPECT_FALSE(got->ok);
    }
}

TEST_F(PageServices, FetchStopsADownloadAsSoonAsItPassesTheCap) {
    FetchHttpClient http;
    std::optional<HttpResult> got;
    http.get("http://flag.example/big", [&](const HttpResult& r) { got = r; });
    answer(0, 200, 1000, "progress");
    EXPECT_FALSE(aborted(0));
    // One byte past the cap. The abort comes inside the progress event itself, while the callback
    // still waits for poll.
    answer(0, 200, 64 * 1024 + 1, "progress");
    EXPECT_TRUE(aborted(0)) << "the browser stops downloading";
    http.poll();
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok);
    EXPECT_NE(got->error.find("larger than"), std::string::npos) << got->error;
}

TEST_F(PageServices, FetchEndsARequestThatOutlivesItsTime) {
    HttpLimits limits;
    // With no time allowed, the first poll already finds the request overdue, so the test need not
    // wait. The page never answers; poll alone ends the request.
    limits.totalTimeoutMs = 0;
    FetchHttpClient http(limits);
    std::optional<HttpResult> got;
    http.get("https://slow.example/", [&](const HttpResult& r) { got = r; });
    http.poll();
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok);
    EXPECT_NE(got->error.find("no complete answer within 0 ms"), std::string::npos) << got->error;
    EXPECT_TRUE(aborted(0));
}

TEST_F(PageServices, FetchRefusesWhatIsNotAWebAddressWithoutAsking) {
    FetchHttpClient http;
    std::vector<std::string> errors;
    // Refusals follow the same rule as answers: nothing is reported inside get, and one poll then
    // delivers all four.
    for (const char* url : {"file:///etc/passwd", "ftp://flag.example/", "javascript:1", ""})
        http.get(url, [&](const HttpResult& r) { errors.push_back(r.error); });
    EXPECT_EQ(requests(), 0);
    EXPECT_TRUE(errors.empty());
    http.poll();
    ASSERT_EQ(errors.size(), 4u);
    for (const std::string& e : errors)
        EXPECT_NE(e.find("not an http or https address"), std::string::npos) << e;
}

TEST_F(PageServices, AClientDestroyedFirstStopsItsRequestsAndRunsNoCallback) {
    // Declared outside the block so that it outlives the client whose callback refers to it.
    bool called = false;
    {
        FetchHttpClient http;
        http.get("https://flag.example/", [&](const HttpResult&) { called = true; });
        // Part of a body leaves the request unfinished, so the client is destroyed with it still
        // open.
        answer(0, 200, 10, "progress");
    }
    EXPECT_TRUE(aborted(0));
    EXPECT_FALSE(called);
}

TEST_F(PageServices, UrlsOpenInANewTabWithNoWayBackAndOnlyWebAddresses) {
    MemoryLog log;
    PageUrlOpener opener(log);
    EXPECT_TRUE(opener.open("https://store.example/tavrik"));
    EXPECT_FALSE(opener.open("javascript:alert(1)"));
    EXPECT_FALSE(opener.open("https://store.example/a b"));
    // One entry for three calls: the two refused addresses never reached window.open.
    EXPECT_EQ(pageList("opened"), "https://store.example/tavrik _blank");
    EXPECT_TRUE(logged(log, "refused, not a web address: javascript:alert(1)"));
    EXPECT_EQ(firstTabCutOff(), 1) << "the new page cannot reach the game's";

    // A pop-up blocker's no is a failure, said in the log.
    blockTabs();
    EXPECT_FALSE(opener.open("https://page.example/"));
    EXPECT_TRUE(logged(log, "the browser did not open a tab for https://page.example/"));
}

// A 4 by 2 picture with four bytes a pixel, 32 bytes in all, each 200.
PixelImage frame() {
    PixelImage p;
    p.width = 4;
    p.height = 2;
    p.rgba.assign(4 * 2 * 4, 200);
    return p;
}

TEST_F(PageServices, ShareGivesTheShareSheetThePictureAndTheText) {
    installShareSheet();
    MemoryLog log;
    PageShare share(log, "demo");
    std::optional<ShareResult> got;
    share.share("I went 42 far", [&](const ShareResult& r) { got = r; });
    // Sharing takes two steps: share keeps the request and asks for a frame, and takeFrame
    // supplies it. The sheet is opened within takeFrame, since the list is already filled before
    // any poll.
    EXPECT_TRUE(share.wantsFrame());
    share.takeFrame(frame());
    EXPECT_FALSE(share.wantsFrame());
    EXPECT_EQ(pageList("shared"), "demo#share#.png image/png I went 42 far");
    share.poll();
    EXPECT_FALSE(got) << "the sheet is still open";
}

TEST_F(PageServices, WithoutAShareSheetThePictureIsADownloadAndTheLogSaysSo) {
    installDownloads();
    MemoryLog log;
    PageShare share(log, "demo");
    std::optional<ShareResult> got;
    share.share("text", [&](const ShareResult& r) { got = r; });
    share.takeFrame(frame());
    // Even without a sheet to wait for, the result is held back until poll.
    EXPECT_FALSE(got);
    share.poll();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok);
    EXPECT_EQ(pageList("downloads"), got->file);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(got->file.rfind("demo-share-", 0), 0u) << got->file;
    EXPECT_TRUE(logged(
        log, "this browser cannot share a picture; " + got->file + " was offered as a download"));
}

TEST_F(PageServices, WithNeitherTheShareFailsAndTheLogSaysWhy) {
    // Neither installer is called here, so the page has no share sheet and no document to make a
    // link with. The failure still arrives by way of takeFrame and then poll.
    MemoryLog log;
    PageShare share(log, "demo");
    std::optional<ShareResult> got;
    share.share("text", [&](const ShareResult& r) { got = r; });
    share.takeFrame(frame());
    share.poll();
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok);
    EXPECT_TRUE(logged(log, "this page can neither share nor save a picture"));
}

}  // namespace
}  // namespace tvk
