#include "assets/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace tvk {
namespace {

constexpr int kRate = 44100;
constexpr float kPi = std::numbers::pi_v<float>;

int samplesFor(double seconds) {
    return int(std::lround(seconds * kRate));
}

float midiHz(int note) {
    return 440.f * std::exp2(float(note - 69) / 12.f);
}

// xorshift32: tiny and the same stream everywhere, so every build sounds alike.
class Noise {
  public:
    explicit Noise(uint32_t seed) : s_(seed ? seed : 1) {}
    // In [-1, 1).
    float next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return float(s_ >> 8) * (2.f / 16777216.f) - 1.f;
    }
    // In [0, 1).
    float unit() { return 0.5f * (next() + 1.f); }

  private:
    uint32_t s_;
};

float onePoleCoeff(float hz) {
    return 1.f - std::exp(-2.f * kPi * hz / kRate);
}

// State-variable filter in trapezoidal form: stays stable while its cutoff sweeps.
class Svf {
  public:
    void set(float hz, float q) {
        g_ = std::tan(kPi * hz / kRate);
        k_ = 1.f / q;
        a1_ = 1.f / (1.f + g_ * (g_ + k_));
    }
    float bandpass(float x) {
        float a2 = g_ * a1_, a3 = g_ * a2;
        float v3 = x - ic2_;
        float v1 = a1_ * ic1_ + a2 * v3;
        float v2 = ic2_ + a2 * ic1_ + a3 * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        return v1;
    }

  private:
    float g_ = 0, k_ = 1, a1_ = 1;
    float ic1_ = 0, ic2_ = 0;
};

// One tone: a short linear attack, an exponential fall and a linear release to silence, so
// no note starts or ends with a step.
struct Note {
    double start = 0;     // seconds
    double length = 0.3;  // seconds, to the end of the release
    float hz = 440;
    float amp = 1;
    float attack = 0.005f;  // seconds
    float decay = 0.3f;     // time constant of the fall, seconds
    float release = 0.03f;  // seconds
    float h2 = 0, h3 = 0;   // levels of the second and third harmonics
    float glide = 1;        // end pitch over start pitch
};

// With `wrap` a tail that runs past the end goes on at the start, which is what makes a
// looping clip join without a seam. The music alone is millions of samples, so the loop
// avoids trigonometry: a unit vector is turned once per block of samples, and each sample
// in the block is that vector turned by a fixed angle. Nothing chains from one sample to
// the next, so the compiler can use vector instructions. Harmonics come from the double
// and triple angles.
void addNote(std::vector<float>& out, const Note& n, bool wrap) {
    constexpr int kBlock = 16;
    const int size = int(out.size());
    if (size == 0) return;
    const int len = samplesFor(n.length);
    const int first = wrap ? samplesFor(n.start) % size : samplesFor(n.start);
    const int count = wrap ? std::min(len, size) : std::min(len, size - first);
    const float toAttack = 1.f / float(std::max(1, samplesFor(n.attack)));
    const float toRelease = 1.f / float(std::max(1, samplesFor(n.release)));
    const float fall = std::exp(-1.f / (n.decay * kRate));
    const float inaudible = n.amp * 1e-5f;
    const double growth = n.glide == 1 ? 1.0 : std::pow(double(n.glide), double(kBlock) / len);

    float turnC[kBlock], turnS[kBlock], falls[kBlock], block[kBlock];
    float blockC = 1, blockS = 0;
    auto setStep = [&](double step) {
        for (int k = 0; k < kBlock; ++k) {
            turnC[k] = float(std::cos(k * step));
            turnS[k] = float(std::sin(k * step));
        }
        blockC = float(std::cos(kBlock * step));
        blockS = float(std::sin(kBlock * step));
    };
    double step = 2.0 * std::numbers::pi * n.hz / kRate;
    setStep(step);
    for (int k = 0; k < kBlock; ++k)
        falls[k] = std::pow(fall, float(k));
    const float blockFall = std::pow(fall, float(kBlock));

    float c = 1, s = 0, level = n.amp;
    for (int b = 0; b < count && level > inaudible; b += kBlock) {
        for (int k = 0; k < kBlock; ++k) {
            float sk = s * turnC[k] + c * turnS[k];
            float ck = c * turnC[k] - s * turnS[k];
            float rise = std::min(1.f, float(b + k) * toAttack);
            float release = std::clamp(float(len - 1 - b - k) * toRelease, 0.f, 1.f);
            float wave = sk + n.h2 * 2.f * sk * ck + n.h3 * sk * (3.f - 4.f * sk * sk);
            block[k] = level * falls[k] * rise * release * wave;
        }
        const int m = std::min(kBlock, count - b);
        int at = first + b;
        if (at >= size) at -= size;
        for (int k = 0; k < m; ++k) {
            out[size_t(at)] += block[k];
            if (++at == size) at = 0;
        }
        float c1 = c * blockC - s * blockS;
        s = s * blockC + c * blockS;
        c = c1;
        level *= blockFall;
        if ((b & 0xFFF) == 0) {
            // Rounding lets the vector's length drift; put it back on the unit circle.
            float r = 1.f / std::sqrt(c * c + s * s);
            c *= r;
            s *= r;
        }
        if (growth != 1.0) setStep(step *= growth);
    }
}

std::vector<float> render(const std::vector<Note>& notes, bool wrap, double seconds = 0) {
    double end = seconds;
    if (!wrap)
        for (const Note& n : notes)
            end = std::max(end, n.start + n.length);
    std::vector<float> out(size_t(samplesFor(end)));
    for (const Note& n : notes)
        addNote(out, n, wrap);
    return out;
}

void normalize(std::vector<float>& s, float peak) {
    float most = 0;
    for (float v : s)
        most = std::max(most, std::abs(v));
    if (most <= 0) return;
    float gain = peak / most;
    for (float& v : s)
        v *= gain;
}

// A pitch drop with a breath of noise on top: reads as a tap on glass, over in 75 ms.
std::vector<float> menuButton() {
    std::vector<float> out = render({{.length = 0.075,
                                      .hz = 950,
                                      .attack = 0.0008f,
                                      .decay = 0.02f,
                                      .release = 0.02f,
                                      .h2 = 0.2f,
                                      .glide = 0.4f}},
                                    false);
    Noise noise(0xB077u);
    const int burst = samplesFor(0.004);
    float last = 0;
    for (int i = 0; i < burst; ++i) {
        float x = noise.next(), high = x - last;  // first difference: only the top end
        last = x;
        float env = std::min(1.f, float(i) / 10.f) * std::exp(-float(i) / 35.f);
        out[size_t(i)] += 0.12f * env * high;
    }
    normalize(out, 0.55f);
    return out;
}

// Three falling steps of a minor chord and a low note that sags: the run is over.
std::vector<float> gameOver() {
    auto step = [](double at, int note, double length, float decay) {
        return Note{.start = at,
                    .length = length,
                    .hz = midiHz(note),
                    .attack = 0.008f,
                    .decay = decay,
                    .release = 0.06f,
                    .h2 = 0.35f,
                    .h3 = 0.15f};
    };
    std::vector<Note> notes = {step(0.0, 67, 0.26, 0.35f), step(0.2, 63, 0.26, 0.35f),
                               step(0.4, 60, 0.26, 0.35f), step(0.6, 55, 0.9, 0.6f)};
    notes.back().glide = 0.97f;
    std::vector<float> out = render(notes, false);
    normalize(out, 0.6f);
    return out;
}

// Two soft bell tones a fourth apart.
std::vector<float> collectRing() {
    std::vector<float> out = render({{.length = 0.3,
                                      .hz = midiHz(83),
                                      .attack = 0.002f,
                                      .decay = 0.1f,
                                      .release = 0.05f,
                                      .h2 = 0.08f},
                                     {.start = 0.075,
                                      .length = 0.45,
                                      .hz = midiHz(88),
                                      .attack = 0.002f,
                                      .decay = 0.16f,
                                      .release = 0.08f,
                                      .h2 = 0.08f}},
                                    false);
    normalize(out, 0.55f);
    return out;
}

// A major arpeggio rising to the octave, the top note left to ring.
std::vector<float> levelPass() {
    std::vector<Note> notes;
    const int steps[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        bool top = i == 3;
        notes.push_back({.start = 0.075 * i,
                         .length = top ? 0.75 : 0.35,
                         .hz = midiHz(steps[i]),
                         .attack = 0.003f,
                         .decay = top ? 0.3f : 0.18f,
                         .release = 0.06f,
                         .h2 = 0.25f,
                         .h3 = 0.1f});
    }
    std::vector<float> out = render(notes, false);
    normalize(out, 0.6f);
    return out;
}

// Two strikes of inharmonic partials, like a small glass bar, over a bright noise burst.
std::vector<float> ringSmash() {
    const float ratios[] = {1.f, 2.32f, 4.25f, 6.63f, 9.38f};
    const float levels[] = {0.6f, 0.45f, 0.3f, 0.2f, 0.12f};
    const float decays[] = {0.32f, 0.2f, 0.13f, 0.08f, 0.05f};
    struct Strike {
        double at;
        float hz, level;
    };
    std::vector<Note> notes;
    for (Strike s : {Strike{0.0, 1850.f, 1.f}, Strike{0.035, 2470.f, 0.7f}}) {
        for (int k = 0; k < 5; ++k) {
            float hz = s.hz * ratios[k];
            if (hz > 16000) continue;  // nothing to gain near the top of the band
            notes.push_back({.start = s.at,
                             .length = 0.65,
                             .hz = hz,
                             .amp = s.level * levels[k],
                             .attack = 0.001f,
                             .decay = decays[k],
                             .release = 0.05f});
        }
    }
    std::vector<float> out = render(notes, false, 0.7);
    Noise noise(0x5A54u);
    const int burst = samplesFor(0.06);
    float lastIn = 0, high = 0;
    const float a = std::exp(-2.f * kPi * 3500.f / kRate);
    for (int i = 0; i < burst; ++i) {
        float x = noise.next();
        high = a * (high + x - lastIn);
        lastIn = x;
        float env = std::min(1.f, float(i) / 22.f) * std::exp(-float(i) / (0.012f * kRate));
        env *= float(burst - 1 - i) / float(burst - 1);
        out[size_t(i)] += 0.35f * env * high;
    }
    normalize(out, 0.65f);
    return out;
}

// Noise through a band-pass that sweeps up while the level swells and fades.
std::vector<float> swoosh() {
    const int len = samplesFor(0.42);
    std::vector<float> out(static_cast<size_t>(len));
    Noise noise(0x5105u);
    Svf band;
    const float crest = 0.4f;  // where the swell peaks, as a share of the length
    for (int i = 0; i < len; ++i) {
        float x = float(i) / float(len - 1);
        // The tangent in the filter is dear; a new cutoff every 32 samples is smooth enough.
        if (i % 32 == 0) band.set(350.f * std::pow(8.f, x), 1.4f);
        float env = x < crest ? std::sin(kPi / 2 * x / crest)
                              : std::cos(kPi / 2 * (x - crest) / (1 - crest));
        out[size_t(i)] = env * env * band.bandpass(noise.next());
    }
    out.back() = 0;  // the cosine leaves a rounding crumb at the very end
    normalize(out, 0.55f);
    return out;
}

// A soft roar with sparse snaps. Rendered a little longer than the loop, and the extra tail
// is cross-faded over the start, so the last sample runs on into the first.
std::vector<float> fireLoop() {
    const int len = samplesFor(2.5), fade = samplesFor(0.25);
    std::vector<float> raw(static_cast<size_t>(len + fade));
    Noise noise(0xF1AEu);
    const float rumbleA = onePoleCoeff(220), flickerA = onePoleCoeff(5), dcA = onePoleCoeff(30);
    const float snapFall = std::exp(-1.f / (0.0007f * kRate));
    const float snapsPerSample = 28.f / kRate;
    Svf hiss, snap;
    hiss.set(2600, 0.7f);
    snap.set(1800, 0.9f);
    float r1 = 0, r2 = 0, flicker = 0, dc = 0, snapLevel = 0;
    for (float& out : raw) {
        r1 += rumbleA * (noise.next() - r1);
        r2 += rumbleA * (r1 - r2);
        flicker += flickerA * (noise.next() - flicker);
        float body = 9.f * r2 * std::clamp(0.6f + 25.f * flicker, 0.2f, 1.f);
        if (noise.unit() < snapsPerSample) {
            float u = noise.unit();
            snapLevel = 0.25f + 0.75f * u * u;  // mostly small ones
        }
        float crackle = snap.bandpass(snapLevel * noise.next());
        snapLevel *= snapFall;
        float s = body + 0.05f * hiss.bandpass(noise.next()) + 1.2f * crackle;
        dc += dcA * (s - dc);
        out = s - dc;
    }
    std::vector<float> out(raw.begin(), raw.begin() + len);
    for (int i = 0; i < fade; ++i) {
        // Equal power: the two ends are unrelated noise, so their powers add.
        float t = kPi / 2 * float(i) / float(fade);
        out[size_t(i)] = raw[size_t(i)] * std::sin(t) + raw[size_t(len + i)] * std::cos(t);
    }
    normalize(out, 0.5f);
    return out;
}

// The background tune: sixteen bars in C at 100 beats a minute, bass, arpeggio, pad and a
// melody, with an echo. Notes and echo wrap around the end, so the loop has no seam.
struct Chord {
    int bass;
    int tones[4];
};
struct MelodyNote {
    float beat, beats;
    int note;
};

std::vector<float> music() {
    constexpr double kBeat = 0.6;
    constexpr int kBars = 16;
    const Chord C{48, {60, 64, 67, 72}}, Am{45, {57, 60, 64, 69}}, F{41, {57, 60, 65, 69}},
        G{43, {55, 59, 62, 67}}, Dm{50, {57, 62, 65, 69}}, Em{40, {55, 59, 64, 67}};
    const Chord* bars[kBars] = {&C, &Am, &F,  &G,  &C, &Am, &Dm, &G,
                                &F, &G,  &Em, &Am, &F, &G,  &C,  &G};
    const MelodyNote melody[] = {
        {0, 2, 76},     {2, 1, 74},  {3, 1, 72},    {4, 1.5, 76},   {5.5, 0.5, 74}, {6, 2, 72},
        {8, 1, 69},     {9, 1, 72},  {10, 2, 77},   {12, 2, 74},    {14, 1, 71},    {15, 1, 74},
        {16, 1, 72},    {17, 1, 76}, {18, 2, 79},   {20, 1, 81},    {21, 1, 79},    {22, 2, 76},
        {24, 1, 77},    {25, 1, 76}, {26, 2, 74},   {28, 2, 74},    {30, 2, 71},    {32, 1.5, 69},
        {33.5, .5, 72}, {34, 2, 77}, {36, 1.5, 74}, {37.5, .5, 76}, {38, 2, 79},    {40, 1, 79},
        {41, 1, 76},    {42, 2, 71}, {44, 1, 72},   {45, 1, 76},    {46, 2, 81},    {48, 1, 81},
        {49, 1, 79},    {50, 2, 77}, {52, 1, 79},   {53, 1, 77},    {54, 2, 74},    {56, 3, 76},
        {59, 1, 72},    {60, 2, 74}, {62, 1, 71},   {63, 1, 74}};
    const int arp[8] = {0, 1, 2, 3, 2, 1, 2, 3};

    // A bar's accompaniment depends on its chord alone, so each chord is rendered once, with
    // its ringing tail, and laid in wherever it comes; that halves the cost of the tune.
    const double barSeconds = 4 * kBeat;
    auto accompaniment = [&](const Chord& c) {
        std::vector<Note> notes;
        notes.reserve(2 + 8 + 3);  // the bass, the arpeggio and the pad
        for (int half = 0; half < 2; ++half)
            notes.push_back({.start = half * 2 * kBeat,
                             .length = 2 * kBeat,
                             .hz = midiHz(c.bass),
                             .amp = 0.32f,
                             .attack = 0.008f,
                             .decay = 0.8f,
                             .release = 0.08f,
                             .h2 = 0.5f,
                             .h3 = 0.1f});
        for (int e = 0; e < 8; ++e)
            notes.push_back({.start = e * kBeat / 2,
                             .length = 0.55,
                             .hz = midiHz(c.tones[arp[e]]),
                             .amp = 0.14f,
                             .attack = 0.004f,
                             .decay = 0.22f,
                             .release = 0.06f,
                             .h2 = 0.3f,
                             .h3 = 0.12f});
        for (int k = 0; k < 3; ++k)
            notes.push_back({.start = 0,
                             .length = barSeconds + 0.3,
                             .hz = midiHz(c.tones[k] - 12),
                             .amp = 0.05f,
                             .attack = 0.3f,
                             .decay = 4.f,
                             .release = 0.4f});
        return render(notes, false);
    };

    std::vector<Note> tune;
    for (const MelodyNote& m : melody)
        tune.push_back({.start = m.beat * kBeat,
                        .length = m.beats * kBeat + 0.25,
                        .hz = midiHz(m.note),
                        .amp = 0.28f,
                        .attack = 0.012f,
                        .decay = 0.9f,
                        .release = 0.12f,
                        .h2 = 0.15f,
                        .h3 = 0.05f});
    std::vector<float> dry = render(tune, true, kBars * barSeconds);
    const size_t n = dry.size();

    std::vector<std::pair<const Chord*, std::vector<float>>> rendered;
    for (int bar = 0; bar < kBars; ++bar) {
        auto it = std::find_if(rendered.begin(), rendered.end(),
                               [&](const auto& r) { return r.first == bars[bar]; });
        if (it == rendered.end()) {
            rendered.emplace_back(bars[bar], accompaniment(*bars[bar]));
            it = rendered.end() - 1;
        }
        size_t at = size_t(samplesFor(bar * barSeconds));
        for (float v : it->second) {
            dry[at] += v;
            if (++at == n) at = 0;
        }
    }

    // A dotted-eighth echo fed back around the loop, in place. Its first pass takes the
    // start's echoes from the end before the end has its own; a second pass over the first
    // dozen repeats mends that, and past them the difference has died away in the feedback.
    const size_t delay = size_t(samplesFor(0.75 * kBeat));
    const size_t mended = std::min(n, 12 * delay);
    const float feedback = 0.28f;
    std::vector<float> head(dry.begin(), dry.begin() + std::ptrdiff_t(mended));
    for (size_t i = 0; i < delay; ++i)
        dry[i] += feedback * dry[i + n - delay];
    for (size_t i = delay; i < n; ++i)
        dry[i] += feedback * dry[i - delay];
    for (size_t i = 0; i < delay; ++i)
        dry[i] = head[i] + feedback * dry[i + n - delay];
    for (size_t i = delay; i < mended; ++i)
        dry[i] = head[i] + feedback * dry[i - delay];
    normalize(dry, 0.5f);
    return dry;
}

std::shared_ptr<const AudioClip> makeClip(std::string_view name, std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    clip->sampleRate = kRate;
    clip->length = float(double(samples.size()) / kRate);
    clip->samples = std::move(samples);
    return clip;
}

}  // namespace

std::shared_ptr<const AudioClip> synthesizeClip(std::string_view name) {
    struct Maker {
        std::string_view name;
        std::vector<float> (*make)();
    };
    static constexpr Maker makers[] = {{"MenuButton", menuButton},   {"GameOver", gameOver},
                                       {"CollectRing", collectRing}, {"LevelPass", levelPass},
                                       {"RingSmash", ringSmash},     {"Swoosh", swoosh},
                                       {kFireLoopName, fireLoop},    {kMusicName, music}};
    for (const Maker& m : makers)
        if (m.name == name) return makeClip(name, m.make());
    return nullptr;
}

std::vector<std::shared_ptr<const AudioClip>> synthesizeGameSounds() {
    std::vector<std::shared_ptr<const AudioClip>> out;
    out.reserve(kGameSoundNames.size());
    for (std::string_view name : kGameSoundNames)
        out.push_back(synthesizeClip(name));
    return out;
}

}  // namespace tvk
