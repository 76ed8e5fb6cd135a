#include "platform/ui/widgets.h"

#include "platform/core/localization.h"
#include "platform/engine/engine.h"
#include "platform/ui/animation_clips.h"

namespace tvk {

void TextLabel::onCreate() {
    if (localizationKey.empty()) return;
    Localization* loc = engine().services().localization;
    if (!loc) return;
    refresh();
    // The callback captures a bare this, so it must not outlive the label; onDestroy ends the
    // subscription.
    subscription_ = loc->subscribe([this] { refresh(); });
}

void TextLabel::onDestroy() {
    // A negative id means nothing was subscribed. Resetting it below makes a second call harmless.
    if (subscription_ < 0) return;
    if (Localization* loc = engine().services().localization) loc->unsubscribe(subscription_);
    subscription_ = -1;
}

void TextLabel::refresh() {
    if (localizationKey.empty()) return;
    if (Localization* loc = engine().services().localization) {
        text = std::string(loc->text(localizationKey));
    }
}

// Shown from the next drawing on, whether it appears in the middle of a frame or between two.
void Button::onEnable() {
    firstDrawing_ = engine().time().framesDrawn + 1;
}

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    if (engine().tracing()) engine().trace("click", {{"object", gameObject().name()}});
    // A click may reload the scene or destroy this button: run a copy of the actions.
    std::vector<std::function<void()>> actions = onClick;
    for (auto& a : actions)
        a();
}

void AnimationPlayer::play() {
    playing_ = true;
    elapsed_ = 0;
    ++plays_;
    apply(AnimationClips::find(clip), 0);
}

void AnimationPlayer::onFrame() {
    if (!playing_) return;
    elapsed_ += engine().time().frameDelta;
    const AnimationClip* c = AnimationClips::find(clip);
    // Applied before the end check, so a frame that overshoots, say 0.52 s into a 0.5 s clip,
    // still samples the clip once more before playing stops.
    apply(c, elapsed_);
    // The last key has been applied: the element holds it until the next play.
    if (elapsed_ >= (c ? c->length() : clipLength)) playing_ = false;
}

void AnimationPlayer::apply(const AnimationClip* c, float t) {
    if (!c || c->keys.empty()) return;
    AnimationKey k = c->sample(t);
    gameObject().setLocalScale(k.scale);
    if (auto* renderer = gameObject().getComponent<CanvasRenderer>()) renderer->SetAlpha(k.alpha);
}

}  // namespace tvk
