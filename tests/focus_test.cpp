#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/focus.h"
#include "platform/ui/widgets.h"

namespace tvk {
namespace {

// A menu card: a wide button in the middle, two small ones under it side by side, and one in
// the top left corner.
//   [corner]
//          [   play   ]
//          [left][right]
const std::vector<UiRect> kMenu = {
    {40, 40, 140, 90},     // 0 corner
    {400, 300, 880, 420},  // 1 play
    {400, 460, 620, 540},  // 2 left
    {660, 460, 880, 540},  // 3 right
};
const UiRect kWindow{0, 0, 1280, 720};

TEST(Focus, MovesToTheNearestButtonAheadAndKeepsToItsRow) {
    struct Case {
        int from;
        FocusMove move;
        int to;
    } cases[] = {
        {-1, FocusMove::Down, 1},  // nothing focused: the one nearest the middle shows first
        {1, FocusMove::Down, 2},   // straight below, not the one further to the side
        {2, FocusMove::Right, 3},  {3, FocusMove::Left, 2},
        {3, FocusMove::Up, 1},     {1, FocusMove::Up, 0},    // the corner is the only one above
        {0, FocusMove::Up, -1},                              // nothing above: stays
        {3, FocusMove::Right, -1}, {2, FocusMove::Left, 0},  // far to the side is still ahead
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pickFocus(kMenu, c.from, c.move, kWindow), c.to)
            << "from " << c.from << " move " << int(c.move);
    }
    EXPECT_EQ(pickFocus({}, -1, FocusMove::Down, kWindow), -1);
}

struct Screen {
    Engine engine;
    GameObject* canvasObject = nullptr;

    Button* button(const char* name, GameObject* parent, Vec2 position, int* clicks) {
        GameObject* o = engine.createObject(name, parent);
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
        rt->anchoredPosition = position;
        rt->sizeDelta = {300, 100};
        o->addComponent<Image>();
        auto* b = o->addComponent<Button>();
        b->addListener([clicks] { ++*clicks; });
        return b;
    }
    GameObject* canvas(const char* name, int sortOrder, bool blocks) {
        GameObject* o = engine.createObject(name);
        o->addComponent<RectTransform>();
        auto* c = o->addComponent<Canvas>();
        c->referenceResolution = {1280, 720};
        c->sortOrder = sortOrder;
        c->blocksPresses = blocks;
        return o;
    }
};

TEST(Focus, ReachesOnlyWhatAPressCouldAndLetsGoOfAClosedScreen) {
    Screen s;
    int play = 0, shop = 0, resume = 0, home = 0;
    GameObject* menu = s.canvas("Menu", 0, false);
    s.button("Play", menu, {0, 0}, &play);
    s.button("Shop", menu, {0, -200}, &shop);
    FocusNavigator nav;
    nav.refresh(s.engine, 1280, 720);
    EXPECT_TRUE(nav.activate());  // nothing chosen: the middle one
    EXPECT_EQ(play, 1);
    nav.move(FocusMove::Down);
    EXPECT_TRUE(nav.activate());
    EXPECT_EQ(shop, 1);

    // A full-screen layer over the menu: only its own buttons are reachable, and the focus
    // on the covered one is dropped.
    GameObject* pause = s.canvas("Pause", 5, true);
    s.button("Resume", pause, {0, 100}, &resume);
    Button* homeButton = s.button("Home", pause, {0, -100}, &home);
    homeButton->cancel = true;
    nav.refresh(s.engine, 1280, 720);
    EXPECT_EQ(nav.focused(), nullptr);
    for (int i = 0; i < 5; ++i)
        nav.move(FocusMove::Down);
    EXPECT_EQ(nav.focused(), homeButton);
    EXPECT_TRUE(nav.cancel());
    EXPECT_EQ(home, 1);

    UiDrawList list;
    list.width = 1280;
    list.height = 720;
    nav.appendFocusRing(list);
    EXPECT_EQ(list.batches.size(), 2u);  // a dark edge and the bright ring

    pause->setActive(false);
    nav.refresh(s.engine, 1280, 720);
    EXPECT_EQ(nav.focused(), nullptr);
    EXPECT_FALSE(nav.cancel());  // the menu has no way back
    list.clear();
    nav.appendFocusRing(list);
    EXPECT_TRUE(list.batches.empty());
    EXPECT_EQ(play + shop + resume, 2);
}

// A card that takes only the presses on it (a note) covers the menu's button under it: the
// focus never goes there, and Enter never presses what the player cannot see.
TEST(Focus, NeverReachesAButtonACardCovers) {
    Screen s;
    int play = 0, hidden = 0, note = 0;
    GameObject* menu = s.canvas("Menu", 0, false);
    s.button("Play", menu, {0, -200}, &play);
    s.button("UnderTheNote", menu, {0, 200}, &hidden);
    GameObject* card = s.canvas("Note", 10, false);
    Button* whole = s.button("Note", card, {20, 210}, &note);
    FocusNavigator nav;
    nav.refresh(s.engine, 1280, 720);
    for (FocusMove m : {FocusMove::Up, FocusMove::Up, FocusMove::Down, FocusMove::Up}) {
        nav.move(m);
        EXPECT_NE(nav.focused()->gameObject().name(), "UnderTheNote");
    }
    nav.move(FocusMove::Up);
    EXPECT_EQ(nav.focused(), whole);
    EXPECT_TRUE(nav.activate());
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(note, 1);

    card->setActive(false);
    nav.refresh(s.engine, 1280, 720);
    nav.move(FocusMove::Up);
    nav.move(FocusMove::Up);
    EXPECT_TRUE(nav.activate());
    EXPECT_EQ(hidden, 1) << "reachable again once the card has gone";
}

}  // namespace
}  // namespace tvk
