#include "ui/in_game_gui.h"

#include <cstdio>

#include "game/score_handler.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"

namespace tvk {

Ref<InGameGUI> InGameGUI::instance;

void InGameGUI::onCreate() {
    instance = this;
}

void InGameGUI::onFrame() {
    if (TextLabel* label = scoreText.get()) {
        if (PlayerController* player = PlayerController::instance.get()) {
            float x = player->gameObject().position().x;
            label->text = formatDistance(x / float(player->distanceDivider));
        }
    }
    if (TextLabel* label = specialPointsText.get()) {
        if (ScoreHandler* score = ScoreHandler::instance.get())
            label->text = std::to_string(score->specialPoints);
    }
}

void InGameGUI::remapRefs(const RefMap& map) {
    scoreText.remap(map);
    specialPointsText.remap(map);
}

// Always one decimal digit, so the label does not jump between "12" and "12.5".
std::string InGameGUI::formatDistance(float distance) {
    char buf[64];  // the largest float prints as 39 digits
    std::snprintf(buf, sizeof buf, "%.1f", double(distance));
    return buf;
}

}  // namespace tvk
