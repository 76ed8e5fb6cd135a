/*
 * Turns queued share requests into PNG files and reports each result from poll(). share() only
 * queues; takeFrame(), or poll() when no window supplies frames, hands a picture to writeAll(),
 * which writes one file per request and parks the results in finished_. The done callbacks run
 * from poll() alone, so none runs inside share() or takeFrame(). A frame kept through
 * holdNextFrame() replaces the incoming one until it is dropped.
 */
#include "platform/services/picture_share.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace fs = std::filesystem;

namespace tvk {

namespace {

// Table-driven CRC-32 as PNG uses it. Passing an earlier result as `crc` continues the sum over
// further bytes, because the inversion on entry undoes the one on return.
uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// PNG stores integers high byte first: 18 goes out as 0, 0, 0, 18.
void putBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

// The picture used when no frame is drawn.
PixelImage placeholder() {
    PixelImage p;
    p.width = 160;
    p.height = 90;
    p.rgba.resize(size_t(p.width) * size_t(p.height) * 4);
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        p.rgba[i] = 40;
        p.rgba[i + 1] = 31;
        p.rgba[i + 2] = 66;
        p.rgba[i + 3] = 255;
    }
    return p;
}

}  // namespace

std::vector<uint8_t> encodePngWithText(const PixelImage& image, const std::string& keyword,
                                       const std::string& text) {
    std::vector<uint8_t> png;
    // Empty bytes mean failure to the caller. A buffer with fewer than four bytes per pixel is
    // refused because the encoder would read past its end; a 160 by 90 picture needs 57600.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < size_t(image.width) * size_t(image.height) * 4)
        return png;
    auto sink = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(sink, &png, image.width, image.height, 4, image.rgba.data(),
                                image.width * 4))
        return {};
    // Signature (8) and the header chunk (4 + 4 + 13 + 4) come first; the text follows them.
    constexpr size_t kAfterHeader = 8 + 25;
    if (png.size() < kAfterHeader) return {};
    std::vector<uint8_t> body = {'i', 'T', 'X', 't'};
    body.insert(body.end(), keyword.begin(), keyword.end());
    // keyword NUL, not compressed, method 0, no language tag, no translated keyword
    body.insert(body.end(), 5, uint8_t{0});
    body.insert(body.end(), text.begin(), text.end());
    std::vector<uint8_t> chunk;
    // The length leaves out the four type bytes, while the checksum below covers them. With the
    // keyword "Description" and the text "Hi", body is 4 + 11 + 5 + 2 = 22 bytes, so the length
    // written is 18.
    putBigEndian(chunk, uint32_t(body.size() - 4));
    chunk.insert(chunk.end(), body.begin(), body.end());
    putBigEndian(chunk, crc32(body.data(), body.size()));
    // The header chunk must stay first in a PNG, so the new chunk goes in at byte 33, just behind
    // it, and the encoder's other chunks move back unchanged.
    png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
    return png;
}

std::string sharePictureBase(const std::string& prefix, const std::string& stamp) {
    return (prefix.empty() ? std::string() : prefix + "-") + "share-" + stamp;
}

fs::path writeNewPicture(const fs::path& folder, const std::string& prefix, std::time_t when,
                         const std::vector<uint8_t>& bytes, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return fs::path();
    };
    if (bytes.empty()) return fail("no picture to write");
    std::error_code ec;
    // The error_code overloads report a failure through ec instead of throwing. A folder that
    // already exists is no error.
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        return fail("cannot make the folder " + folder.string());
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = sharePictureBase(prefix, stamp);
    // The first try has no number, later ones run from "-2" to "-999", so pictures saved within
    // the same second get names of their own. Only a taken name moves on to the next; any other
    // open error ends the search.
    for (int n = 1; n < 1000; ++n) {
        fs::path path = folder / (base + (n > 1 ? "-" + std::to_string(n) : "") + ".png");
        // O_EXCL: a file, a link or anything else already there is left alone.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fail("cannot write " + path.string() + ": " + std::strerror(errno));
        }
        size_t done = 0;
        // write() may take only part of the bytes or be interrupted by a signal, so the loop
        // carries on from `done` until all are written or a real error comes.
        while (done < bytes.size()) {
            ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += size_t(w);
        }
        bool closed = ::close(fd) == 0;
        // close() can report a write error that came late, so it counts too. The partial file is
        // removed, leaving no broken picture under a valid name.
        if (done != bytes.size() || !closed) {
            fs::remove(path, ec);
            return fail("cannot write " + path.string());
        }
        return path;
    }
    return fail("no free file name in " + folder.string());
}

void PictureShare::share(const std::string& text, ShareCallback done) {
    waiting_.push_back({text, std::move(done)});
}

// Asking for a hold leaves an already kept frame in use until the next frame replaces it; ending
// the hold drops both the request and the kept frame.
void PictureShare::holdNextFrame(bool hold) {
    holdNext_ = hold;
    if (!hold) held_.reset();
}

void PictureShare::takeFrame(const PixelImage& frame) {
    // The hold is settled first, so shares already waiting for this same frame use the copy just
    // kept. The flag clears after one frame, but held_ goes on serving later shares.
    if (holdNext_) {
        held_ = std::make_shared<PixelImage>(frame);
        holdNext_ = false;
    }
    if (!waiting_.empty()) writeAll(held_ ? *held_ : frame);
}

void PictureShare::writeAll(const PixelImage& frame) {
    // The queue is emptied before the loop, so a share asked for from the clipboard or panel hook
    // joins waiting_ for a later round instead of changing the list being walked.
    std::vector<Request> requests;
    requests.swap(waiting_);
    // One copy is shared by all the panels of this round, so they can keep the picture after the
    // caller's frame is gone.
    auto picture = std::make_shared<PixelImage>(frame);
    for (Request& r : requests) {
        ShareResult result;
        std::string why;
        fs::path file = writeNewPicture(config_.folder, config_.filePrefix, std::time(nullptr),
                                        encodePngWithText(frame, "Description", r.text), &why);
        result.ok = !file.empty();
        result.file = file.string();
        result.error = why;
        if (config_.toClipboard) config_.toClipboard(r.text);
        if (config_.showPanel) config_.showPanel(result, picture, r.text);
        finished_.emplace_back(std::move(r.done), std::move(result));
    }
}

void PictureShare::poll() {
    // Without a window the file is written here and its result delivered in this same call.
    if (!config_.framesFromWindow && !waiting_.empty()) writeAll(placeholder());
    std::vector<std::pair<ShareCallback, ShareResult>> due;
    // Swapped out first, so finished_ is not being walked while a callback runs.
    due.swap(finished_);
    for (auto& [done, result] : due) {
        if (done) done(result);
    }
}

}  // namespace tvk
