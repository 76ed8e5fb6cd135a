#include "ui/in_game_gui.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "audio/sounds_manager.h"
#include "game/score_handler.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "ui/gui_manager.h"
#include "ui/pause_gui.h"
#include "ui/tutorial_gui.h"

namespace tvk {

Ref<InGameGUI> InGameGUI::instance;

void InGameGUI::onCreate() {
    instance = this;
}

void InGameGUI::onFrame() {
    if (TextLabel* label = scoreText.get()) {
        if (PlayerController* player = PlayerController::instance.get()) {
            // The ball waits at its start until the first touch: nothing covered yet.
            float x = player->gameStart ? player->gameObject().position().x : 0.f;
            float distance = x / float(player->distanceDivider);
            const std::string& separator = engine().services().decimalSeparator;
            // The label shows tenths: a distance strictly inside the tenth it last showed
            // (away from a rounding tie and from the sign) reads the same, unwritten.
            double tenths = double(distance) * 10;  // exact: a float has 24 bits
            bool same = tenths > shownLow_ && tenths < shownHigh_ && separator == shownSeparator_ &&
                        label->text == shownScore_;
            if (!same) {
                label->text = formatDistance(distance, separator);
                shownScore_ = label->text;
                shownSeparator_ = separator;
                double n = std::nearbyint(tenths);
                bool cached = n >= 1 && n < 1e15;
                shownLow_ = cached ? n - 0.5 : 0;
                shownHigh_ = cached ? n + 0.5 : 0;
            }
        }
    }
    if (TextLabel* label = hintText.get()) {
        PlayerController* player = PlayerController::instance.get();
        // Not through the tutorial's or the pause screen's backdrop: it says the same. Those
        // are asked about only while the ball waits.
        bool waiting = player && !player->gameStart;
        if (waiting) {
            GUIManager* gui = GUIManager::instance.get();
            waiting = !(gui && gui->ClockStoppingScreenShown());
        }
        if (label->gameObject().activeSelf() != waiting) label->gameObject().setActive(waiting);
    }
    if (TextLabel* label = specialPointsText.get()) {
        if (ScoreHandler* score = ScoreHandler::instance.get()) {
            if (score->specialPoints != shownPoints_ || label->text != shownPointsText_) {
                label->text = std::to_string(score->specialPoints);
                shownPoints_ = score->specialPoints;
                shownPointsText_ = label->text;
            }
        }
    }
}

void InGameGUI::remapRefs(const RefMap& map) {
    scoreText.remap(map);
    specialPointsText.remap(map);
    hintText.remap(map);
}

void InGameGUI::OnPauseButtonClick() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayMenuButtonSound();
    if (GUIManager* gui = GUIManager::instance.get()) {
        if (PauseGUI* pause = gui->pauseGUI.get()) pause->Activate();
    }
}

void InGameGUI::OnTutorialButtonClick() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayMenuButtonSound();
    if (GUIManager* gui = GUIManager::instance.get()) {
        if (TutorialGUI* tutorial = gui->tutorialGUI.get()) tutorial->Activate();
    }
}

// Always one decimal digit, so the label does not jump between "12" and "12.5". Written
// without the C locale, which stays "C" for the files and the trace, then given the device's
// separator.
std::string InGameGUI::formatDistance(float distance, std::string_view decimalSeparator) {
    char buf[64];  // the largest float prints as 39 digits
    // The usual case, a run's distance, in whole tenths: a float times ten is exact in a
    // double, so away from a tie (and zero's sign) the nearest tenth is what is printed.
    double tenths = double(distance) * 10;
    if (tenths > 0 && tenths < 1e15 && tenths - std::floor(tenths) != 0.5) {
        auto n = static_cast<long long>(std::nearbyint(tenths));
        auto [end, error] = std::to_chars(buf, buf + sizeof buf, n / 10);
        if (error == std::errc()) {
            std::string text(buf, end);
            text += decimalSeparator;
            text += char('0' + n % 10);
            return text;
        }
    }
#if defined(__cpp_lib_to_chars)
    auto [end, error] =
        std::to_chars(buf, buf + sizeof buf, double(distance), std::chars_format::fixed, 1);
    if (error != std::errc()) return "";
    std::string text(buf, end);
#else
    // The browser build's C++ library has no floating-point to_chars; its C library has no
    // locales either, so printf writes the point.
    int n = std::snprintf(buf, sizeof buf, "%.1f", double(distance));
    if (n <= 0 || size_t(n) >= sizeof buf) return "";
    std::string text(buf, size_t(n));
#endif
    size_t point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, decimalSeparator);
    return text;
}

}  // namespace tvk
