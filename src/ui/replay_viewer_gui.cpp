/*
 * Drives the screen laid over a replay while the world plays it. Whatever plays the replay
 * supplies the callbacks for speed, skipping and leaving, so the code here keeps only the chosen
 * speed and whether the replay was refused. Activate sets both and picks which parts show, the
 * buttons then act through the callbacks, and each frame the distance is read again from the
 * player. The text for a refusal comes from replayRefusal, and a non-empty one is what turns the
 * controls off.
 */
#include "ui/replay_viewer_gui.h"

#include <string>

#include "audio/sounds_manager.h"
#include "platform/core/localization.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "replay/replay.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"

namespace tvk {

Ref<ReplayViewerGUI> ReplayViewerGUI::instance;

namespace {
void playMenuButtonSound() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayMenuButtonSound();
}

void setShown(const Ref<Button>& button, bool shown) {
    if (Button* b = button.get()) b->gameObject().setActive(shown);
}
}  // namespace

// Versions must match exactly as strings; there is no ordering or tolerance between them. A
// recorded version of "1.2 <b>" is quoted as "1.2b", the quote stops at 32 characters, and one
// with nothing printable left becomes "?".
std::string replayRefusal(const Replay& replay, std::string_view otherVersionText) {
    if (replay.gameVersion == replayGameVersion()) return {};
    std::string text(otherVersionText);
    // The version quoted comes from the file: only what a version name holds is shown.
    std::string version;
    for (char c : replay.gameVersion) {
        bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                     c == '.' || c == '-' || c == '+';
        if (plain && version.size() < 32) version += c;
    }
    if (version.empty()) version = "?";
    // The first placeholder alone is filled, 9 being its length; a text without one is returned as
    // it came.
    if (size_t at = text.find("{version}"); at != std::string::npos) text.replace(at, 9, version);
    return text;
}

void ReplayViewerGUI::onCreate() {
    instance = this;
}

void ReplayViewerGUI::onFrame() {
    // The run's own display stays hidden: the viewer shows its distance, and the display's
    // pause, which no replay may take, is not there to be pressed or to pause on focus loss.
    GUIManager* gui = GUIManager::instance.get();
    // Checked every frame, so a display switched on after the viewer opened is hidden again.
    if (InGameGUI* inGame = gui ? gui->inGameGUI.get() : nullptr;
        inGame && inGame->gameObject().activeSelf())
        inGame->gameObject().setActive(false);
    TextLabel* label = distanceText.get();
    PlayerController* player = PlayerController::instance.get();
    // The divider must be positive before it divides: at x = 250 with a divider of 10 the label is
    // given 25.
    if (!label || !player || player->distanceDivider <= 0) return;
    float distance = player->gameObject().position().x / float(player->distanceDivider);
    label->text = InGameGUI::formatDistance(distance, engine().services().decimalSeparator);
}

void ReplayViewerGUI::remapRefs(const RefMap& map) {
    badgeText.remap(map);
    distanceText.remap(map);
    messageText.remap(map);
    speedButton.remap(map);
    skipButton.remap(map);
    backButton.remap(map);
}

// The speed goes back to 1x at every opening, even if the last replay was left at 4x. The session
// hears of it at the end, and not at all for a refused replay.
void ReplayViewerGUI::Activate(const std::string& refusal) {
    refused_ = !refusal.empty();
    speedIndex_ = 0;
    if (TextLabel* m = messageText.get()) {
        m->text = refusal;
        m->gameObject().setActive(refused_);
    }
    if (TextLabel* d = distanceText.get()) d->gameObject().setActive(!refused_);
    setShown(speedButton, !refused_);
    setShown(skipButton, !refused_);
    showSpeed();
    gameObject().setActive(true);
    if (!refused_ && setSpeed) setSpeed(speed());
}

void ReplayViewerGUI::OnSpeedButtonClick() {
    playMenuButtonSound();
    if (refused_) return;
    // The index wraps, so presses give 2x, 4x, then 1x again.
    speedIndex_ = (speedIndex_ + 1) % int(std::size(kSpeeds));
    showSpeed();
    if (setSpeed) setSpeed(speed());
}

void ReplayViewerGUI::OnSkipButtonClick() {
    playMenuButtonSound();
    if (!refused_ && skipToEnd) skipToEnd();
}

void ReplayViewerGUI::OnBackButtonClick() {
    playMenuButtonSound();
    // Hidden before `leave` runs, so the callback finds the viewer already closed. A refused
    // replay can be left this way too.
    gameObject().setActive(false);
    if (leave) leave();
}

// The caption names the speed it plays at now.
void ReplayViewerGUI::showSpeed() {
    Button* b = speedButton.get();
    TextLabel* caption = b ? b->gameObject().getComponentInChildren<TextLabel>() : nullptr;
    const Localization* loc = engine().services().localization;
    if (!caption || !loc) return;
    std::string text(loc->text("replay.speed"));
    if (size_t at = text.find("{n}"); at != std::string::npos)
        text.replace(at, 3, std::to_string(speed()));
    // With its key cleared, the label keeps the text with the number filled in rather than
    // following the key.
    caption->localizationKey.clear();
    caption->text = text;
}

}  // namespace tvk
