/*
 * Turns queued share requests into PNG pictures and passes them to the browser, through JavaScript
 * embedded in the C++. A share only waits until takeFrame gets a frame; takeFrame then encodes one
 * picture per request and starts it. A share still open in the browser is kept by its id, and poll
 * asks for its outcome until it settles. Outcomes known at once go to the same finished list, so
 * the callbacks run from poll and not from takeFrame.
 */
#include <emscripten.h>

#include <ctime>

#include "platform/core/log.h"
#include "platform/services/page_share.h"
#include "platform/services/picture_share.h"

namespace tvk {
namespace {

// The scripts below use these values as bare numbers, so a change here must be made there too.
enum Outcome { kFailed = 0, kShared = 1, kSaved = 2, kCancelled = 3, kPending = -1 };

// clang-format off
// Starts a share of the PNG with the text: kPending while the browser's share sheet has it
// (the answer comes through pageShareOutcome), kSaved when the browser cannot share pictures
// and the picture was offered as a download instead, kFailed when neither can be done.
// A share sheet refused for want of a touch also falls back to the download.
EM_JS(int, startPageShare, (int id, const unsigned char* png, int size, const char* text,
                            const char* name), {
    var outcomes = Module["pageShares"] || (Module["pageShares"] = {});
    var bytes = HEAPU8.slice(png, png + size);
    var message = UTF8ToString(text);
    var fileName = UTF8ToString(name);
    var download = function() {
        if (typeof document === "undefined" || typeof Blob === "undefined" ||
            typeof URL === "undefined" || !URL.createObjectURL) {
            return false;
        }
        var address = URL.createObjectURL(new Blob([bytes], {type: "image/png"}));
        var link = document.createElement("a");
        link.href = address;
        link.download = fileName;
        link.style.display = "none";
        document.body.appendChild(link);
        link.click();
        link.remove();
        // Kept a while for browsers that read it after the click; no reason to keep a
        // process (node) alive for it.
        var timer = setTimeout(function() { URL.revokeObjectURL(address); }, 60000);
        if (timer && timer.unref) timer.unref();
        if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(message).catch(function() {});
        }
        return true;
    };
    var data = null;
    if (typeof navigator !== "undefined" && typeof File !== "undefined" && navigator.share &&
        navigator.canShare) {
        data = {files: [new File([bytes], fileName, {type: "image/png"})], text: message};
        try {
            // The very object that will be shared is tested, since a browser may have a share
            // sheet yet refuse files.
            if (!navigator.canShare(data)) data = null;
        } catch (e) {
            data = null;
        }
    }
    if (!data) return download() ? 2 : 0;
    outcomes[id] = -1;
    navigator.share(data).then(function() { outcomes[id] = 1; }, function(e) {
        // The browser's name for a sheet that was dismissed; that counts as the answer, so no
        // download follows.
        if (e && e.name === "AbortError") {
            outcomes[id] = 3;
        } else {
            outcomes[id] = download() ? 2 : 0;
        }
    });
    return -1;
});

// Gives out a settled outcome once and deletes it. Asking again for the same id would read 0, a
// failure, so poll drops its entry as soon as an answer comes.
EM_JS(int, pageShareOutcome, (int id), {
    var outcomes = Module["pageShares"] || {};
    var outcome = outcomes[id];
    if (outcome === undefined) return 0;
    if (outcome !== -1) delete outcomes[id];
    return outcome;
});
// clang-format on

std::string pictureName(const std::string& prefix) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return sharePictureBase(prefix, stamp) + ".png";
}

// A download counts as ok just as a share does; only the log tells the two apart, with an error
// line for the fallback.
ShareResult resultOf(int outcome, const std::string& file, Log& log) {
    ShareResult r;
    switch (outcome) {
        case kShared:
            r.ok = true;
            r.file = file;
            log.debug("share: " + file + " went to the browser's share sheet");
            break;
        case kSaved:
            r.ok = true;
            r.file = file;
            log.error("share: this browser cannot share a picture; " + file +
                      " was offered as a download instead, the text put on the clipboard");
            break;
        case kCancelled:
            r.error = "the share sheet was closed without sharing";
            log.debug("share: " + r.error);
            break;
        default:
            r.error = "this page can neither share nor save a picture";
            log.error("share: " + r.error);
            break;
    }
    return r;
}

}  // namespace

void PageShare::share(const std::string& text, ShareCallback done) {
    waiting_.push_back({text, std::move(done)});
}

void PageShare::holdNextFrame(bool hold) {
    holdNext_ = hold;
    if (!hold) held_.reset();
}

void PageShare::takeFrame(const PixelImage& shown) {
    if (holdNext_) {
        // A copy, since the hold outlasts this call. Later shares use it too, until it is let go
        // or another hold replaces it.
        held_ = std::make_shared<PixelImage>(shown);
        holdNext_ = false;
    }
    const PixelImage& frame = held_ ? *held_ : shown;
    std::vector<Request> requests;
    requests.swap(waiting_);
    for (Request& r : requests) {
        // These bytes last only for this pass of the loop; startPageShare copies them and both
        // strings before it returns, so an open sheet does not depend on them.
        std::vector<uint8_t> png = encodePngWithText(frame, "Description", r.text);
        std::string file = pictureName(filePrefix_);
        int id = nextId_++;
        // An empty PNG is taken as a failed encoding and never reaches the browser.
        int outcome = png.empty() ? int(kFailed)
                                  : startPageShare(id, png.data(), int(png.size()), r.text.c_str(),
                                                   file.c_str());
        if (outcome == kPending) {
            sharing_.push_back({id, file, std::move(r.done)});
        } else {
            finished_.emplace_back(std::move(r.done), resultOf(outcome, file, log_));
        }
    }
}

void PageShare::poll() {
    for (size_t i = 0; i < sharing_.size();) {
        int outcome = pageShareOutcome(sharing_[i].id);
        if (outcome == kPending) {
            ++i;
            continue;
        }
        finished_.emplace_back(std::move(sharing_[i].done),
                               resultOf(outcome, sharing_[i].file, log_));
        // The index stays put, as the next entry has moved into this slot.
        sharing_.erase(sharing_.begin() + long(i));
    }
    std::vector<std::pair<ShareCallback, ShareResult>> due;
    // Swapped out so that a callback reaching back into this object cannot disturb the loop.
    due.swap(finished_);
    for (auto& [done, result] : due) {
        if (done) done(result);
    }
}

}  // namespace tvk
