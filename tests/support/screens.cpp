/*
 * Switches each listed screen on or off by comparing its object with the one asked for. A null
 * `screen` matches none, so all of them are hidden. The GUI manager and the pop-up must already
 * exist, as both are used unchecked.
 */
#include "support/screens.h"

#include "ui/board_gui.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"
#include "ui/increase_text.h"
#include "ui/main_menu_gui.h"
#include "ui/one_more_chance_gui.h"
#include "ui/pause_gui.h"
#include "ui/replay_viewer_gui.h"
#include "ui/settings_gui.h"
#include "ui/tutorial_gui.h"

namespace tvk::testing {

void showOnlyScreen(GameObject* screen) {
    GUIManager* gui = GUIManager::instance.get();
    GameObject* all[] = {
        &gui->mainMenuGUI->gameObject(),       &gui->inGameGUI->gameObject(),
        &gui->pauseGUI->gameObject(),          &gui->tutorialGUI->gameObject(),
        &gui->gameOverGUI->gameObject(),       &gui->oneMoreChanceGUI->gameObject(),
        &IncreaseText::instance->gameObject(), &gui->boardGUI->gameObject(),
        &gui->replayViewerGUI->gameObject()};
    for (GameObject* o : all)
        o->setActive(o == screen);
    // The settings screen is kept out of the list because it may be absent.
    if (SettingsGUI* settings = gui->settingsGUI.get())
        settings->gameObject().setActive(&settings->gameObject() == screen);
}

}  // namespace tvk::testing
