/*
 * Plays a make-believe rewarded video made of UI elements and reports how it ended. videoOpened()
 * builds the overlay when there is none and decides whether this showing will fail. frame() then
 * takes it through buffering and playing, and closes it as failed or finished; the close button
 * ends it as skipped. Positions come from the played time alone, so a slow frame causes no drift.
 */
#include "house/house_video_client.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/ui/overlay_parts.h"
#include "platform/ui/widgets.h"

namespace tvk {
namespace {

constexpr Rgba kLight{1, 0.98f, 0.94f, 1};
constexpr Rgba kGold{1, 0.82f, 0.32f, 1};
constexpr int kRings = 3;
// Three pairs. frame() spaces the pairs with a literal 3, so another count needs that divisor
// changed too.
constexpr int kPillars = 6;
// One pass of the ball across the screen, in seconds.
constexpr float kPass = 2;

}  // namespace

HouseVideoClient::HouseVideoClient(Engine& engine, SimulatedVideoConfig config, HouseVideoLook look)
    : SimulatedVideoClient(engine, config),
      look_(std::move(look)),
      failures_(config.seed ^ 0xfa11ULL) {}

void HouseVideoClient::build() {
    Engine& e = engine();
    GameObject* root = videoOverlay().build(kHouseVideoName, overlay_parts::kVideoOrder, true);
    overlay_parts::image(e, root, "Sky", {0, 0}, {1, 1}, {0, 0}, look_.plain,
                         {0.36f, 0.52f, 0.80f, 1});
    GameObject* scene = overlay_parts::element(e, root, "Scene", {0, 0}, {1, 1}, {0, 0});
    pillars_.clear();
    for (int i = 0; i < kPillars; ++i) {
        // Even pillars hang from the top, anchored from 0.72 to 1; odd ones stand on the bottom,
        // from 0 to 0.22. Their x anchors stay 0 until frame() scrolls them.
        bool top = i % 2 == 0;
        float h = top ? 0.28f : 0.22f;
        GameObject* p =
            &overlay_parts::image(e, scene, "Pillar", {0, top ? 1 - h : 0}, {0, top ? 1.f : h},
                                  {120, 0}, look_.plain, {0.30f, 0.22f, 0.46f, 1})
                 ->gameObject();
        p->getComponent<RectTransform>()->pivot = {0.5f, 0.5f};
        pillars_.push_back(p);
    }
    rings_.clear();
    for (int i = 0; i < kRings; ++i) {
        const auto& sprite =
            look_.rings.empty() ? look_.plain : look_.rings[size_t(i) % look_.rings.size()];
        rings_.push_back(&overlay_parts::image(e, scene, "Ring", {0.5f, 0.5f}, {0.5f, 0.5f},
                                               {260, 260}, sprite, {1, 1, 1, 1})
                              ->gameObject());
    }
    ball_ = &overlay_parts::image(e, scene, "Ball", {0.5f, 0.5f}, {0.5f, 0.5f}, {90, 90},
                                  look_.ball, {1, 1, 1, 1})
                 ->gameObject();
    // Pillars, rings and ball share this parent, so frame() hides them together while buffering;
    // the badge and the close button hang from the root and stay.
    scene_ = scene;
    TextLabel* badge = overlay_parts::label(e, root, "Badge", {0, 1}, {0, 1}, {240, 70},
                                            look_.badgeKey, 40, kGold);
    badge->alignment = TextAlignment::Left;
    badge->gameObject().getComponent<RectTransform>()->anchoredPosition = {170, -60};
    // The countdown at the bottom, clear of the close button in the top right corner.
    countdown_ =
        overlay_parts::label(e, root, "Countdown", {0.5f, 0}, {0.5f, 0}, {800, 90}, "", 60, kLight);
    countdown_->gameObject().getComponent<RectTransform>()->anchoredPosition = {0, 90};
    countdown_->plate = {0.08f, 0.06f, 0.14f, 0.6f};
    loading_ = overlay_parts::label(e, root, "Loading", {0.5f, 0.5f}, {0.5f, 0.5f}, {700, 120},
                                    look_.loadingKey, 70, kLight);
    Button* closeButton = overlay_parts::button(e, root, "CloseButton", {1, 1}, {360, 130},
                                                look_.plain, look_.closeKey, 46, [this] {
                                                    if (playing()) close(VideoOutcome::Skipped);
                                                });
    closeButton->gameObject().getComponent<RectTransform>()->anchoredPosition = {-210, -85};
    // Escape and a gamepad's Back close the video too, skipped.
    closeButton->cancel = true;
}

void HouseVideoClient::videoOpened() {
    if (!videoOverlay().object()) build();
    // The countdown doesn't reach -1, so the first played frame writes its text.
    shownCountdown_ = -1;
    // The draw is compared with the chance scaled to 2^24: 0.05 gives a limit of 838860.8. A
    // chance of 0 skips the draw.
    failThisShowing_ = failure > 0 && double(failures_.below(1u << 24)) < failure * (1u << 24);
}

void HouseVideoClient::frame(float /*realSeconds*/) {
    if (!playing() || !videoOverlay().object()) return;
    float t = playedSeconds() - bufferSeconds;
    bool buffering = t < 0;
    if (GameObject* s = scene_.get(); s && s->activeSelf() == buffering) s->setActive(!buffering);
    if (TextLabel* l = loading_.get(); l && l->gameObject().activeSelf() != buffering)
        l->gameObject().setActive(buffering);
    if (buffering) {
        if (TextLabel* c = countdown_.get()) c->text.clear();
        return;
    }
    // Tested after buffering, so a failing showing first displays the loading text for
    // bufferSeconds.
    if (failThisShowing_) {
        close(VideoOutcome::Failed);
        return;
    }
    if (t >= videoSeconds) {
        close(VideoOutcome::Finished);
        return;
    }
    // The countdown's text changes once a second, so most frames shape nothing new.
    int left = int(std::ceil(videoSeconds - t));
    if (TextLabel* c = countdown_.get(); c && left != shownCountdown_) {
        shownCountdown_ = left;
        c->text = overlay_parts::countdownText(engine(), look_.rewardInKey, left);
    }
    // The corridor scrolls left; the ball swings across on its rope, smashing each ring
    // as it goes through.
    float phase = std::fmod(t, kPass) / kPass;
    for (size_t i = 0; i < pillars_.size(); ++i) {
        GameObject* p = pillars_[i].get();
        auto* r = p ? p->getComponent<RectTransform>() : nullptr;
        if (!r) continue;
        const size_t pair = i / 2;  // two rings to a column
        // Adding 3 keeps the operand positive for t below 25 seconds. The result, 0 to 1, is then
        // stretched to -0.1 to 1.1, so a pillar's centre wraps round outside the screen.
        float x = std::fmod(float(pair) / 3.f + 0.15f * float(i % 2) - t * 0.12f + 3.f, 1.f);
        r->anchorMin.x = r->anchorMax.x = x * 1.2f - 0.1f;
    }
    float bx = 0.08f + 0.84f * phase;
    float by = 0.5f + 0.16f * std::cos(phase * 6.2832f * 1.5f);
    if (GameObject* b = ball_.get()) overlay_parts::place(b, {bx, by});
    for (int i = 0; i < kRings; ++i) {
        GameObject* ring = rings_[size_t(i)].get();
        if (!ring) continue;
        float rx = 0.25f + 0.25f * float(i);
        // Turns the ring's x back into the phase at which the ball gets there, which puts the ring
        // on the ball's path; the constants must match those of bx and by. For the middle ring rx
        // is 0.5, the phase 0.5 and ry 0.5.
        float ry = 0.5f + 0.16f * std::cos((rx - 0.08f) / 0.84f * 6.2832f * 1.5f);
        overlay_parts::place(ring, {rx, ry});
        // After the ball's pass the ring bursts: it grows and fades within a third of a second.
        float since = (bx - rx) / 0.84f * kPass;
        // At 0.165 seconds after the hit k is 0.5, the scale 1.6 and the alpha 0.5. The last ring
        // is hit about 1.6 seconds into a pass and gone by 1.93; the next pass makes `since`
        // negative, which restores the rings.
        float k = since > 0 ? std::min(since / 0.33f, 1.f) : 0;
        ring->setLocalScale({1 + 1.2f * k, 1 + 1.2f * k, 1});
        if (auto* cr = ring->getComponent<CanvasRenderer>()) cr->SetAlpha(1 - k);
    }
}

}  // namespace tvk
