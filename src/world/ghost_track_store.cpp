#include "world/ghost_track_store.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/prefs/prefs_store.h"
#include "replay/replay_library.h"

namespace tvk {

namespace {

constexpr char kFormat = 1;
// Longer than a day and a half of play: a count past it is a damaged value.
constexpr uint64_t kMostSteps = uint64_t(1) << 23;
// Far past any corridor, and well inside an int32 once quantised.
constexpr float kMostCoordinate = 1.0e6f;
// A ball's move between two kept poses is far less; more is a damaged value's, clamped so
// that nothing read can overflow.
constexpr int64_t kMostMove = int64_t(1) << 32;

int64_t quantise(float v) {
    return std::llround(double(v) / double(kGhostPrecision));
}
float unquantise(int64_t q) {
    return float(double(q) * double(kGhostPrecision));
}

void putVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(char(uint8_t(v) | 0x80));
        v >>= 7;
    }
    out.push_back(char(v));
}
void putSigned(std::string& out, int64_t v) {
    putVarint(out, (uint64_t(v) << 1) ^ uint64_t(v >> 63));
}

struct Reader {
    std::string_view bytes;
    size_t at = 0;
    bool ok = true;

    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= bytes.size()) break;
            auto b = uint8_t(bytes[at++]);
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
    // No step of a kept track is this far from its guess; a damaged value's is refused
    // before it can overflow anything.
    int64_t signedVarint() {
        uint64_t z = varint();
        if (z >> 41) {
            ok = false;
            return 0;
        }
        return int64_t(z >> 1) ^ -int64_t(z & 1);
    }
};

bool sane(float v) {
    return std::isfinite(v) && std::fabs(v) <= kMostCoordinate;
}

void putBits(std::string& out, const std::vector<bool>& bits) {
    std::string packed((bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) packed[i / 8] = char(uint8_t(packed[i / 8]) | (1u << (i % 8)));
    out += packed;
}
// False when the bytes run short or a bit past the last is set.
bool getBits(Reader& in, size_t n, std::vector<bool>& bits) {
    if ((n + 7) / 8 > in.bytes.size() - in.at) return false;
    bits.assign(n, false);
    for (size_t i = 0; i < n; ++i)
        bits[i] = (uint8_t(in.bytes[in.at + i / 8]) >> (i % 8)) & 1;
    if (n % 8 && (uint8_t(in.bytes[in.at + n / 8]) >> (n % 8))) return false;
    in.at += (n + 7) / 8;
    return true;
}

Vec2 along(Vec2 from, Vec2 to, float f) {
    return {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
}

bool near(Vec2 drawn, Vec2 was) {
    return std::fabs(drawn.x - was.x) <= kGhostStraightEnough &&
           std::fabs(drawn.y - was.y) <= kGhostStraightEnough;
}

// The steps kept: the first and the last, the first and last of every throw of the rope,
// and in between the furthest step, at most kGhostKeptEvery on, to which the ball (and the
// hook, with the rope out) go near enough straight.
std::vector<bool> keptSteps(const std::vector<GhostPose>& poses) {
    size_t n = poses.size();
    std::vector<bool> kept(n, false);
    if (n == 0) return kept;
    kept[0] = kept[n - 1] = true;
    for (size_t i = 1; i < n; ++i)
        if (poses[i].roped != poses[i - 1].roped) kept[i - 1] = kept[i] = true;
    size_t a = 0;
    while (a + 1 < n) {
        size_t b = a + 1;
        for (size_t c = a + 1; c <= std::min(a + size_t(kGhostKeptEvery), n - 1); ++c) {
            bool straight = true;
            for (size_t j = a + 1; j < c && straight; ++j) {
                float f = float(j - a) / float(c - a);
                straight = near(along(poses[a].ball, poses[c].ball, f), poses[j].ball) &&
                           (!poses[j].roped ||
                            near(along(poses[a].hook, poses[c].hook, f), poses[j].hook));
            }
            if (!straight) break;
            b = c;
            if (kept[c]) break;  // a step that must be kept ends the stretch
        }
        kept[b] = true;
        a = b;
    }
    return kept;
}

}  // namespace

// What a kept pose is written against, the same in writing and reading: the ball where it
// would be had it kept the velocity between the two poses kept before; the hook where it was
// at the pose kept before when that one's rope was out (the same throw: a throw's first and
// last steps are kept), else at the ball.
struct Quantised {
    int64_t x = 0;
    int64_t y = 0;
};
struct Predictor {
    Quantised last, beforeLast;
    size_t lastStep = 0, beforeLastStep = 0;
    int seen = 0;
    bool lastRoped = false;
    Quantised lastHook;

    Quantised ball(size_t step) const {
        if (seen < 2) return last;
        // Integer steps, so that every build reads the same; clamped against damaged values.
        auto gap = int64_t(step - lastStep);
        auto gapBefore = int64_t(lastStep - beforeLastStep);
        auto go = [&](int64_t now, int64_t before) {
            int64_t moved = std::clamp<int64_t>(now - before, -kMostMove, kMostMove);
            return now + moved * gap / gapBefore;
        };
        return {go(last.x, beforeLast.x), go(last.y, beforeLast.y)};
    }
    Quantised hookFrom(Quantised ball) const { return lastRoped ? lastHook : ball; }
    void saw(size_t step, Quantised ball, bool roped, Quantised hook) {
        beforeLast = last;
        beforeLastStep = lastStep;
        last = ball;
        lastStep = step;
        lastRoped = roped;
        lastHook = hook;
        ++seen;
    }
};

std::string encodeGhostTrack(const GhostTrack& track) {
    const std::vector<GhostPose>& poses = track.poses;
    std::string out;
    out.push_back(kFormat);
    putVarint(out, poses.size());
    std::vector<bool> roped(poses.size());
    for (size_t i = 0; i < poses.size(); ++i)
        roped[i] = poses[i].roped;
    std::vector<bool> kept = keptSteps(poses);
    putBits(out, roped);
    putBits(out, kept);
    Predictor at;
    for (size_t i = 0; i < poses.size(); ++i) {
        if (!kept[i]) continue;
        const GhostPose& p = poses[i];
        Quantised ball{quantise(p.ball.x), quantise(p.ball.y)};
        Quantised hook{quantise(p.hook.x), quantise(p.hook.y)};
        Quantised guess = at.ball(i);
        putSigned(out, ball.x - guess.x);
        putSigned(out, ball.y - guess.y);
        if (p.roped) {
            Quantised from = at.hookFrom(ball);
            putSigned(out, hook.x - from.x);
            putSigned(out, hook.y - from.y);
        }
        at.saw(i, ball, p.roped, hook);
    }
    return out;
}

bool decodeGhostTrack(std::string_view bytes, GhostTrack& out) {
    out.poses.clear();
    Reader in{bytes};
    if (bytes.empty() || bytes[0] != kFormat) return false;
    in.at = 1;
    uint64_t count = in.varint();
    if (!in.ok || count > kMostSteps) return false;
    size_t n = size_t(count);
    std::vector<bool> roped;
    std::vector<bool> kept;
    if (!getBits(in, n, roped) || !getBits(in, n, kept)) return false;
    // The first and the last step are always kept.
    if (n > 0 && (!kept[0] || !kept[n - 1])) return false;
    std::vector<GhostPose> poses(n);
    std::vector<size_t> keptAt;
    Predictor at;
    for (size_t i = 0; i < n && in.ok; ++i) {
        GhostPose& p = poses[i];
        p.roped = roped[i];
        if (!kept[i]) continue;
        Quantised ball = at.ball(i);
        ball.x += in.signedVarint();
        ball.y += in.signedVarint();
        Quantised hook = ball;
        if (p.roped) {
            hook = at.hookFrom(ball);
            hook.x += in.signedVarint();
            hook.y += in.signedVarint();
        }
        at.saw(i, ball, p.roped, hook);
        p.ball = {unquantise(ball.x), unquantise(ball.y)};
        p.hook = {unquantise(hook.x), unquantise(hook.y)};
        if (!sane(p.ball.x) || !sane(p.ball.y) || !sane(p.hook.x) || !sane(p.hook.y)) return false;
        keptAt.push_back(i);
    }
    if (!in.ok || in.at != bytes.size()) return false;

    // Between two kept poses the ball goes straight by the count of steps. A throw of the
    // rope has its first and last steps kept, so the hook between two kept poses is on the
    // same throw as both, or the rope is in for all of them.
    for (size_t k = 0; k + 1 < keptAt.size(); ++k) {
        size_t a = keptAt[k];
        size_t b = keptAt[k + 1];
        const GhostPose from = poses[a];
        const GhostPose to = poses[b];
        for (size_t i = a + 1; i < b; ++i) {
            float f = float(i - a) / float(b - a);
            GhostPose& p = poses[i];
            p.ball = along(from.ball, to.ball, f);
            p.hook = p.ball;
            if (p.roped && from.roped && to.roped)
                p.hook = along(from.hook, to.hook, f);
            else
                p.roped = false;  // only a damaged value says so
        }
    }
    out.poses = std::move(poses);
    return true;
}

std::optional<KeptGhost> readKeptGhost(const PrefsStore& store, std::string_view day) {
    // "<day> <score> <base64 of the track>"
    std::string value = store.getString(kGhostDayKey);
    size_t first = value.find(' ');
    size_t second = first == std::string::npos ? first : value.find(' ', first + 1);
    if (second == std::string::npos || std::string_view(value).substr(0, first) != day)
        return std::nullopt;
    KeptGhost ghost;
    ghost.day = std::string(day);
    std::string_view score = std::string_view(value).substr(first + 1, second - first - 1);
    if (score.empty() || score.size() > 9) return std::nullopt;
    for (char c : score) {
        if (c < '0' || c > '9') return std::nullopt;
        ghost.score = ghost.score * 10 + (c - '0');
    }
    std::string bytes;
    if (!fromBase64(std::string_view(value).substr(second + 1), bytes) ||
        !decodeGhostTrack(bytes, ghost.track))
        return std::nullopt;
    return ghost;
}

void keepGhost(PrefsStore& store, const KeptGhost& ghost) {
    // Days as YYYY-MM-DD sort as they follow each other; what is no day is replaced.
    std::string kept = store.getString(kGhostDayKey).substr(0, 11);
    bool isDay = kept.size() == 11 && kept[10] == ' ' &&
                 std::all_of(kept.begin(), kept.begin() + 10,
                             [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
    if (isDay && kept.substr(0, 10) > ghost.day) return;
    store.setString(kGhostDayKey, ghost.day + ' ' + std::to_string(std::max(ghost.score, 0)) + ' ' +
                                      toBase64(encodeGhostTrack(ghost.track)));
}

}  // namespace tvk
