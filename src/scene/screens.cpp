#include "scene/screens.h"

#include <initializer_list>
#include <string>

#include "platform/engine/engine.h"
#include "platform/services/localization.h"
#include "platform/ui/widgets.h"
#include "scene/texts.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"
#include "ui/increase_text.h"
#include "ui/main_menu_gui.h"

namespace tvk {
namespace {

TextLabel* label(Engine& e, const char* name, const char* key, float size) {
    GameObject* o = e.createObject(name);
    auto* t = o->addComponent<TextLabel>();
    t->localizationKey = key ? key : "";
    t->fontSize = size;
    if (key) {
        if (Localization* loc = e.services().localization) t->text = std::string(loc->text(key));
    }
    return t;
}

Button* button(Engine& e, const char* name, const char* captionKey) {
    GameObject* o = e.createObject(name);
    auto* b = o->addComponent<Button>();
    TextLabel* caption = label(e, "Caption", captionKey, 40);
    caption->gameObject().setParent(o);
    return b;
}

// A screen's parts are made before the screen object itself, so that they are created
// (and take their texts) before the screen reads them.
GameObject* screen(Engine& e, const char* name, std::initializer_list<Component*> parts) {
    GameObject* root = e.createObject(name);
    root->setLayer(5);
    for (Component* c : parts)
        c->gameObject().setParent(root);
    return root;
}

}  // namespace

void buildScreens(Engine& e) {
    if (Localization* loc = e.services().localization) loadGameTexts(*loc);

    // Main menu.
    TextLabel* title = label(e, "Title", "menu.title", 96);
    TextLabel* best = label(e, "HighScoreText", "menu.best", 36);
    TextLabel* games = label(e, "GamesPlayedText", "menu.games", 28);
    TextLabel* hint = label(e, "Hint", "menu.hint", 26);
    Button* play = button(e, "PlayButton", "menu.play");
    GameObject* menu = screen(e, "MainMenuGUI", {title, best, games, hint, play});
    auto* mainMenu = menu->addComponent<MainMenuGUI>();
    mainMenu->highscoreText = best;
    mainMenu->gamesPlayedText = games;
    Ref<MainMenuGUI> menuRef = mainMenu;
    play->addListener([menuRef] {
        if (menuRef) menuRef->OnPlayButtonClick();
    });

    // In-game display.
    TextLabel* distance = label(e, "ScoreText", nullptr, 64);
    TextLabel* points = label(e, "SpecialPointsText", nullptr, 36);
    GameObject* inGame = screen(e, "InGameGUI", {distance, points});
    auto* inGameGui = inGame->addComponent<InGameGUI>();
    inGameGui->scoreText = distance;
    inGameGui->specialPointsText = points;
    inGame->setActive(false);

    // The point pop-up; its own label carries the "+" text.
    TextLabel* message = label(e, "MessageText", nullptr, 34);
    GameObject* popup = screen(e, "IncreaseText", {message});
    popup->addComponent<TextLabel>()->fontSize = 56;
    auto* anim = popup->addComponent<AnimationPlayer>();
    anim->clip = "PointPopup";
    anim->clipLength = 0.9f;
    auto* increase = popup->addComponent<IncreaseText>();
    increase->messageText = message;
    increase->anim = anim;
    if (Localization* loc = e.services().localization) {
        for (const char* key : {"popup.smash2", "popup.smash3", "popup.smash4"}) {
            increase->messages.emplace_back(loc->text(key));
        }
    }

    // Game over.
    TextLabel* overTitle = label(e, "Title", "gameover.title", 80);
    TextLabel* score = label(e, "ScoreText", nullptr, 72);
    TextLabel* high = label(e, "HighScoreText", nullptr, 40);
    TextLabel* diamonds = label(e, "DiamondText", nullptr, 40);
    Button* again = button(e, "PlayButton", "gameover.play");
    GameObject* over = screen(e, "GameOverGUI", {overTitle, score, high, diamonds, again});
    auto* gameOver = over->addComponent<GameOverGUI>();
    gameOver->scoreText = score;
    gameOver->highScoreText = high;
    gameOver->diamondText = diamonds;
    Ref<GameOverGUI> overRef = gameOver;
    again->addListener([overRef] {
        if (overRef) overRef->OnPlayButtonClick();
    });
    over->setActive(false);

    GameObject* managerObject = e.createObject("GUIManager");
    auto* gui = managerObject->addComponent<GUIManager>();
    gui->mainMenuGUI = mainMenu;
    gui->inGameGUI = inGameGui;
    gui->gameOverGUI = gameOver;
}

}  // namespace tvk
