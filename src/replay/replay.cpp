/*
 * Turns a recorded run into a compact string of bytes and back. encodeReplay writes the magic, the
 * header, a table of the distinct frame times, the spans that point into it, the result, and a
 * checksum over all of that. decodeReplay checks magic and checksum first, then reads the same
 * fields in the same order through Reader, the mirror of Writer, so a change to the layout has to
 * be made on both sides. It fills a local Replay and hands it over at the end, so a failed decode
 * leaves the caller's object as it was.
 */
#include "replay/replay.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "replay/bits.h"

namespace tvk {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'K', 'R'};
constexpr size_t kMaxText = 256;
constexpr uint64_t kMaxSpans = uint64_t(1) << 24;
constexpr uint64_t kMaxDeltas = 1 << 16;
// Serves as the mask of the three-bit count and as its escape value: 7 there means that a further
// varint follows.
constexpr uint64_t kLongSpan = 7;  // spans' frames beyond 1 that fit beside the pointer

// Entry i is what eight single-bit steps make of byte i, so crc32 can take a whole byte with one
// lookup.
std::array<uint32_t, 256> crcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

// CRC-32: every change confined to 32 bits in a row, any single byte among them, shows.
uint32_t crc32(std::string_view bytes) {
    static const std::array<uint32_t, 256> table = crcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes)
        c = table[(c ^ uint8_t(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class Writer {
  public:
    void byte(uint8_t b) { out_.push_back(char(b)); }
    // Seven bits to a byte, lowest first, the high bit meaning that more follow: 300 becomes AC
    // 02.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            byte(uint8_t(v) | 0x80);
            v >>= 7;
        }
        byte(uint8_t(v));
    }
    // Folds the sign into the lowest bit, so that small negatives stay short: 0, -1, 1, -2 become
    // 0, 1, 2, 3.
    void signedVarint(int64_t v) { varint((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }
    // Lowest byte first, whatever the machine's own order.
    void fixed(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            byte(uint8_t(v >> (8 * i)));
    }
    void real(double v) { fixed(bitCast<uint64_t>(v), 8); }
    void text(std::string_view s) {
        varint(s.size());
        out_.append(s);
    }
    std::string& bytes() { return out_; }

  private:
    std::string out_;
};

class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool byte(uint8_t& b) {
        if (at_ >= in_.size()) return false;
        b = uint8_t(in_[at_++]);
        return true;
    }
    // Ten bytes at most, and the tenth, at shift 63, has room for a single bit. 80 00 is refused,
    // since zero is written as 00.
    bool varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            v |= uint64_t(b & 0x7F) << shift;
            // One spelling per number: no padding bytes, no bits past 64.
            if (!(b & 0x80)) return !(b == 0 && shift > 0) && !(shift == 63 && b > 1);
        }
        return false;
    }
    bool signedVarint(int64_t& v) {
        uint64_t u = 0;
        if (!varint(u)) return false;
        // Undoes the folding: 3 gives 1 ^ -1, which is -2.
        v = int64_t(u >> 1) ^ -int64_t(u & 1);
        return true;
    }
    bool fixed(uint64_t& v, int bytes) {
        v = 0;
        for (int i = 0; i < bytes; ++i) {
            uint8_t b = 0;
            if (!byte(b)) return false;
            v |= uint64_t(b) << (8 * i);
        }
        return true;
    }
    bool real(double& v) {
        uint64_t bits = 0;
        if (!fixed(bits, 8)) return false;
        v = bitCast<double>(bits);
        return true;
    }
    bool text(std::string& s) {
        uint64_t n = 0;
        // at_ never passes the end, so the subtraction cannot wrap, and a huge length is refused
        // before it is used.
        if (!varint(n) || n > kMaxText || n > in_.size() - at_) return false;
        s.assign(in_.substr(at_, n));
        at_ += n;
        return true;
    }
    bool flag(bool& f) {
        uint8_t b = 0;
        if (!byte(b) || b > 1) return false;
        f = b == 1;
        return true;
    }
    bool small(int& v) {
        int64_t w = 0;
        if (!signedVarint(w) || w < INT32_MIN || w > INT32_MAX) return false;
        v = int(w);
        return true;
    }
    bool done() const { return at_ == in_.size(); }
    size_t left() const { return in_.size() - at_; }

  private:
    std::string_view in_;
    size_t at_ = 0;
};

bool fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

}  // namespace

const char* replayGameVersion() {
    return TAVRIK_VERSION;
}

const char* replayBuildKind() {
#ifdef __EMSCRIPTEN__
    return "browser";
#else
    return "desktop";
#endif
}

uint64_t Replay::frameCount() const {
    uint64_t n = 0;
    for (const ReplaySpan& s : spans)
        n += s.frames;
    return n;
}

std::string encodeReplay(const Replay& r) {
    Writer w;
    for (char c : kMagic)
        w.byte(uint8_t(c));
    w.varint(r.formatVersion);
    w.text(r.gameVersion);
    w.text(r.build);
    w.varint(r.seed);
    w.byte(r.mode == RunMode::daily ? 1 : 0);
    w.text(r.date);
    w.text(r.ringDesign);
    w.signedVarint(r.recordedAt);
    w.real(r.startTime);
    w.real(r.startAccumulator);
    w.byte(r.startsOnLoad ? 1 : 0);
    w.varint(r.startFrame);

    // A frame's game time is one of a few values: each is written once, the most used first,
    // then named by its place in that list.
    std::unordered_map<uint32_t, uint64_t> uses;
    // Counted by bit pattern, not by value, so each time comes back exactly as it was recorded.
    for (const ReplaySpan& s : r.spans)
        ++uses[bitCast<uint32_t>(s.gameDelta)];
    std::vector<std::pair<uint32_t, uint64_t>> deltas(uses.begin(), uses.end());
    // Equal counts are ordered by their bits: the map's own order is unspecified, and the same
    // replay should give the same bytes.
    std::sort(deltas.begin(), deltas.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    std::unordered_map<uint32_t, uint64_t> index;
    w.varint(deltas.size());
    for (size_t i = 0; i < deltas.size(); ++i) {
        index[deltas[i].first] = i;
        w.fixed(deltas[i].first, 4);
    }
    // A span in one byte when its time is among the first four and it is at most 8 frames
    // long: the count's low part beside the pointer, the rest after it.
    w.varint(r.spans.size());
    for (const ReplaySpan& s : r.spans) {
        // Stored less one, which needs at least one frame in the span; zero would wrap around.
        uint64_t more = s.frames - 1;
        uint64_t shortMore = std::min<uint64_t>(more, kLongSpan);
        uint64_t delta = index[bitCast<uint32_t>(s.gameDelta)];
        // Ten held frames of the first time, without a press: more is 9, the low part 7, the code
        // 7 << 2 | 2 = 30, and a 2 follows. The largest one-byte code is 3 << 5 | 31 = 127.
        w.varint(delta << 5 | shortMore << 2 | uint64_t(s.held) << 1 | uint64_t(s.pressed));
        if (shortMore == kLongSpan) w.varint(more - kLongSpan);
    }

    const ReplayResult& res = r.result;
    w.signedVarint(res.distance);
    w.signedVarint(res.score);
    w.signedVarint(res.ringsSmashed);
    w.signedVarint(res.ringsPassed);
    w.signedVarint(res.specialPoints);
    w.real(res.gameSeconds);
    w.fixed(res.stateHash, 8);
    // Has to come last, as it covers everything written so far, the magic included.
    w.fixed(crc32(w.bytes()), 4);
    return std::move(w.bytes());
}

bool decodeReplay(std::string_view bytes, Replay& out, std::string* why) {
    // The size is tested first: memcmp needs four bytes, and four more are cut off the end as the
    // checksum.
    if (bytes.size() < sizeof kMagic + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return fail(why, "not a replay file");
    std::string_view body = bytes.substr(0, bytes.size() - 4);
    Reader tail(bytes.substr(bytes.size() - 4));
    uint64_t sum = 0;
    tail.fixed(sum, 4);
    // A match shows only that the bytes are unchanged, not that their values make sense, so range
    // checks still follow.
    if (crc32(body) != sum) return fail(why, "the replay is damaged (its checksum does not match)");

    Reader in(body.substr(sizeof kMagic));
    Replay r;
    uint64_t version = 0;
    if (!in.varint(version)) return fail(why, "the replay is cut short");
    // Tested before the other fields, whose layout depends on it.
    if (version != kReplayFormatVersion)
        return fail(why, "the replay is in a format this version of the game does not read");
    r.formatVersion = uint32_t(version);
    uint8_t mode = 0;
    uint64_t startFrame = 0;
    if (!in.text(r.gameVersion) || !in.text(r.build) || !in.varint(r.seed) || !in.byte(mode) ||
        mode > 1 || !in.text(r.date) || !in.text(r.ringDesign) || !in.signedVarint(r.recordedAt) ||
        !in.real(r.startTime) || !in.real(r.startAccumulator) || !in.flag(r.startsOnLoad) ||
        !in.varint(startFrame) || startFrame > UINT32_MAX)
        return fail(why, "the replay's header is broken");
    r.mode = mode == 1 ? RunMode::daily : RunMode::normal;
    r.startFrame = uint32_t(startFrame);
    // A daily run needs a date that parses; a normal run must carry none.
    if (r.mode == RunMode::daily ? !daysFromDate(r.date).has_value() : !r.date.empty())
        return fail(why, "the replay's date is broken");

    uint64_t deltaCount = 0;
    // The cap comes before the multiplication, so that cannot overflow, and the table is not
    // allocated unless its bytes are there.
    if (!in.varint(deltaCount) || deltaCount > kMaxDeltas || deltaCount * 4 > in.left())
        return fail(why, "the replay's frames are broken");
    std::vector<float> deltas(deltaCount);
    for (float& d : deltas) {
        uint64_t bits = 0;
        if (!in.fixed(bits, 4)) return fail(why, "the replay's frames are broken");
        d = bitCast<float>(uint32_t(bits));
        // Written as a negation so that NaN fails too, every comparison with it being false.
        if (!(d >= 0) || d > 1) return fail(why, "the replay's frames are broken");
    }
    uint64_t spanCount = 0;
    // Each span takes a byte at least: a count beyond the bytes left is no replay's.
    if (!in.varint(spanCount) || spanCount > kMaxSpans || spanCount > in.left())
        return fail(why, "the replay's frames are broken");
    r.spans.reserve(spanCount);
    uint64_t frames = 0;
    for (uint64_t i = 0; i < spanCount; ++i) {
        uint64_t code = 0, more = 0;
        if (!in.varint(code) || (code >> 5) >= deltaCount)
            return fail(why, "the replay's frames are broken");
        more = (code >> 2) & kLongSpan;
        if (more == kLongSpan) {
            uint64_t rest = 0;
            // Keeps the frame count within 32 bits: the largest rest allowed is UINT32_MAX - 8,
            // which gives UINT32_MAX frames once 7 and 1 are added.
            if (!in.varint(rest) || rest >= UINT32_MAX - kLongSpan)
                return fail(why, "the replay's frames are broken");
            more += rest;
        }
        ReplaySpan s;
        s.gameDelta = deltas[code >> 5];
        s.held = code & 2;
        s.pressed = code & 1;
        s.frames = uint32_t(more + 1);
        // A press belongs to one frame, so it cannot be stretched over a longer span.
        if (s.pressed && s.frames != 1) return fail(why, "the replay's frames are broken");
        frames += s.frames;
        // Checked at every span, so a hostile total stops early instead of growing the list.
        if (frames > kLongestReplayFrames) return fail(why, "the replay is too long to play again");
        r.spans.push_back(s);
    }
    if (frames > kLongestReplayFrames) return fail(why, "the replay is too long to play again");
    // The start frame has to lie among the recorded ones; with no frames at all it is not checked.
    if (frames > 0 && r.startFrame >= frames) return fail(why, "the replay's frames are broken");

    ReplayResult& res = r.result;
    // The counts must fit an int, and nothing may be left over between the result and the
    // checksum.
    if (!in.small(res.distance) || !in.small(res.score) || !in.small(res.ringsSmashed) ||
        !in.small(res.ringsPassed) || !in.small(res.specialPoints) || !in.real(res.gameSeconds) ||
        !in.fixed(res.stateHash, 8) || !in.done())
        return fail(why, "the replay's result is broken");
    out = std::move(r);
    return true;
}

}  // namespace tvk
