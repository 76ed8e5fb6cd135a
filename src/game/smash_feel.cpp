#include "game/smash_feel.h"

#include <algorithm>
#include <cmath>

#include "game/player_settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"

namespace tvk {

Ref<SmashFeel> SmashFeel::instance;

namespace {
constexpr double kTwoPi = 6.283185307179586;

// Quick at first, then easing out: how a shake or a flash dies away over its time.
float fading(double t) {
    const double left = std::clamp(1.0 - t, 0.0, 1.0);
    return float(left * left);
}

void show(Image* image, Rgba color, float alpha) {
    if (!image) return;
    GameObject& o = image->gameObject();
    const bool visible = alpha > 0.002f;
    if (o.activeSelf() != visible) o.setActive(visible);
    image->color = {color.r, color.g, color.b, alpha};
}
}  // namespace

void SmashFeel::onCreate() {
    instance = this;
}

void SmashFeel::remapRefs(const RefMap& map) {
    flash.remap(map);
    dim.remap(map);
}

// Real time: the feel goes on through the hit-stop and a pause alike, and is over at once.
double SmashFeel::now() const {
    return engine().time().realTime;
}

bool SmashFeel::reducedMotion() const {
    const PrefsStore* prefs = engine().services().prefs;
    return prefs && player_settings::reducedMotion(*prefs);
}

void SmashFeel::Smash(int points, Rgba ringColor) {
    if (reducedMotion()) return;
    const int k = std::clamp(points, 2, 4) - 2;
    if (hitStop) engine().slowDown(hitStopPace, hitStopSeconds);
    shake(smashShake[k], smashShakeSeconds);
    startFlash(ringColor, flashAlpha);
}

void SmashFeel::Pass(Rgba ringColor) {
    if (reducedMotion()) return;
    shake(passShake, smashShakeSeconds);
    startFlash(ringColor, passFlashAlpha);
}

void SmashFeel::Death() {
    if (dimStart_ < 0) dimStart_ = now();
    if (!reducedMotion()) shake(deathShake, deathShakeSeconds);
}

// A stronger shake takes over; a weaker one coming during it is lost in it.
void SmashFeel::shake(float amplitude, float seconds) {
    const double t = now();
    float left = 0;
    if (t < shakeEnd_)
        left = shakeAmplitude_ * fading((t - shakeStart_) / (shakeEnd_ - shakeStart_));
    if (amplitude < left) return;
    shakeStart_ = t;
    shakeEnd_ = t + double(seconds);
    shakeAmplitude_ = amplitude;
}

void SmashFeel::startFlash(Rgba color, float alpha) {
    Image* image = flash.get();
    if (!image) return;
    flashStart_ = now();
    flashFrom_ = alpha;
    show(image, color, alpha);
}

// Two sines of unrelated rates on the two axes: a shake that never repeats a straight line,
// and the same for the same moment, so a frame drawn twice is drawn alike.
Vec3 SmashFeel::shakeOffset() const {
    const double t = now();
    if (!(t < shakeEnd_) || shakeEnd_ <= shakeStart_) return {};
    const double u = t - shakeStart_;
    const float a = shakeAmplitude_ * fading(u / (shakeEnd_ - shakeStart_));
    return {a * float(std::sin(kTwoPi * 19 * u)), a * float(std::sin(kTwoPi * 23 * u + 1.3)), 0};
}

void SmashFeel::onFrame() {
    const double t = now();
    if (Image* image = flash.get(); image && flashStart_ >= 0) {
        const double u = (t - flashStart_) / std::max(double(flashSeconds), 1e-3);
        show(image, image->color, flashFrom_ * fading(u));
        if (u >= 1) flashStart_ = -1;
    }
    if (Image* image = dim.get(); image && dimStart_ >= 0) {
        // The game-over screen brings its own backdrop, as dark: the dim gives way to it for
        // good, so the screens that follow it are not dimmed.
        GUIManager* gui = GUIManager::instance.get();
        GameOverGUI* over = gui ? gui->gameOverGUI.get() : nullptr;
        if (over && over->gameObject().activeInHierarchy()) {
            show(image, image->color, 0);
            dimStart_ = -1;
            return;
        }
        const double u = std::clamp((t - dimStart_) / std::max(double(dimSeconds), 1e-3), 0.0, 1.0);
        // Eased in and out, so it neither jumps at the start nor stops hard at the end.
        const float eased = float(u * u * (3 - 2 * u));
        show(image, image->color, dimAlpha * eased);
    }
}

}  // namespace tvk
