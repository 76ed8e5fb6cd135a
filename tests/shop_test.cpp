// The shop: catalogue, purchases, the chosen design, the carousel and the shop screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assets/ring_designs.h"
#include "assets/textures.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/core/localization.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "platform/render/renderers.h"
#include "platform/ui/canvas.h"
#include "platform/ui/notice_line.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "scene/game_scene.h"
#include "scene/shop_scene.h"
#include "scene/texts.h"
#include "shop/scroll_handler.h"
#include "shop/shop_camera.h"
#include "shop/shop_gui.h"
#include "shop/shop_handler.h"
#include "shop/shop_item.h"
#include "shop/shop_item_container.h"
#include "support/harness.h"
#include "tools/autoplay_bot.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/main_menu_gui.h"
#include "world/ring_score.h"

namespace tvk {
namespace {

// Runs the shop at two scales: a small catalogue built here, for purchases, the stored choice and
// the carousel, and the full game scene, for the shop screen and its ways in and out. Preferences
// are the input and the record: BOUGHTITEMS holds names joined by commas, SHOPITEMTOUSE one name,
// SPECIALPOINTS the balance. The handlers are reached through their static instances, which follow
// the latest load, so a test writes its preferences first, then loads, then steps before it looks.
// Swipes and key steps move the row, and the item that settles at the centre becomes the selected
// one.
struct Design {
    std::string name;
    float width = 0.8f;
    int price = 10;
    bool byDefault = false;
};

// A catalogue under a container at (0, 5, 0), a shop camera 8 units in front of it, the
// carousel and the score. Items are created in reverse and then put under the container in
// catalogue order, so the scene reports them in another order than the container's.
void buildCatalogue(Engine& e, const std::vector<Design>& designs) {
    e.createObject("Score")->addComponent<ScoreHandler>();
    GameObject* row = e.createObject("Container");
    row->setPosition({0, 5, 0});
    row->addComponent<ShopItemContainer>();
    std::vector<GameObject*> made(designs.size());
    // Counts an unsigned index down: the test comes before the decrement, so the body sees size -
    // 1 to 0 and an empty list runs it no times.
    for (size_t i = designs.size(); i-- > 0;) {
        GameObject* o = e.createObject(designs[i].name);
        auto* picture = o->addComponent<SpriteRenderer>();
        picture->sprite = std::make_shared<Sprite>();
        picture->size = {designs[i].width, designs[i].width};
        auto* item = o->addComponent<ShopItem>();
        item->price = designs[i].price;
        item->unlockedByDefault = designs[i].byDefault;
        // Kept at its catalogue index, so that the loop below can attach the items in catalogue
        // order although they were made backwards.
        made[i] = o;
    }
    for (GameObject* o : made)
        o->setParent(row);
    GameObject* cam = e.createObject("ShopCamera");
    cam->setPosition({0, 5, -8});
    // Starts switched off, as nothing has opened the shop; the carousel tests here run with it
    // off.
    cam->addComponent<Camera>()->setEnabled(false);
    cam->addComponent<ShopCamera>();
    GameObject* shop = e.createObject("Shop");
    shop->addComponent<ShopHandler>();
    shop->addComponent<ScrollHandler>();
}

// Equal widths of 0.8 put neighbours 0.4 + 0.4 + 1 = 1.8 apart. "Gold" is the beginning of
// "GoldRush" on purpose of the name tests: a search for part of the text would confuse the two.
std::vector<Design> fiveDesigns() {
    return {{"Plain", 0.8f, 0, true}, {"Gold"}, {"GoldRush"}, {"Dots"}, {"Neon"}};
}

class ShopTest : public ::testing::Test {
  protected:
    void load(std::vector<Design> designs = fiveDesigns()) {
        h.load("Shop", [designs](Engine& e) { buildCatalogue(e, designs); });
        h.step();
    }
    ShopHandler& shop() { return *ShopHandler::instance; }
    ShopItem& item(const char* name) { return *h.find(name)->getComponent<ShopItem>(); }
    // Walks the handler's own list, so the names come in catalogue order and can be compared with
    // a plain list, whatever the order of purchase.
    std::vector<std::string> owned() {
        std::vector<std::string> names;
        for (const Ref<ShopItem>& i : shop().shopItems) {
            if (i->unlocked) names.push_back(i->gameObject().name());
        }
        return names;
    }
    std::string bought() { return h.prefs().getString("BOUGHTITEMS"); }
    float x(const char* name) { return h.find(name)->position().x; }

    testing::Harness h;
};

// ---------------------------------------------------------------- catalogue

TEST_F(ShopTest, FirstLaunchOwnsTheDefaultsAndChoosesTheFirstChild) {
    load();
    std::vector<std::string> order;
    for (const Ref<ShopItem>& i : shop().shopItems)
        order.push_back(i->gameObject().name());
    EXPECT_EQ(order, (std::vector<std::string>{"Plain", "Gold", "GoldRush", "Dots", "Neon"}));
    EXPECT_EQ(owned(), std::vector<std::string>{"Plain"});
    EXPECT_EQ(shop().shopItemToUse.get(), &item("Plain"));
    EXPECT_EQ(shop().selectedItem.get(), &item("Plain"));
    // Falling back to the defaults is not a purchase or a choice, so a first launch must leave
    // both keys unwritten.
    EXPECT_FALSE(h.prefs().hasKey("BOUGHTITEMS"));
    EXPECT_FALSE(h.prefs().hasKey("SHOPITEMTOUSE"));
    EXPECT_FALSE(h.engine().input().multiTouchEnabled());
}

TEST_F(ShopTest, StoredPurchasesAreWholeCaseSensitiveEntries) {
    struct Case {
        std::string stored;
        std::vector<std::string> owned;
    };
    // The text is cut at commas and each piece must equal a name byte for byte: "Gol" and "Dots "
    // with its space unlock nothing, and the last piece counts without a comma after it. Unknown
    // names, broken UTF-8 and a piece of 10 MiB must not spoil the good entries beside them.
    const std::vector<Case> cases = {
        {"", {"Plain"}},
        {"Gold,", {"Plain", "Gold"}},
        {"GoldRush,", {"Plain", "GoldRush"}},
        {"Gold,GoldRush,", {"Plain", "Gold", "GoldRush"}},
        {"gold,GOLDRUSH,", {"Plain"}},
        {",,Neon", {"Plain", "Neon"}},
        {"Gol,GoldRus,Dots ,", {"Plain"}},
        {"Unknown,Dots,", {"Plain", "Dots"}},
        {"\xff\xfe\x80,Neon,\xc3", {"Plain", "Neon"}},
        {std::string(10 << 20, 'x') + ",Dots,", {"Plain", "Dots"}},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters, or a failure in the longest case would print megabytes.
        SCOPED_TRACE(c.stored.substr(0, 40));
        // A harness of its own for each case gives empty preferences, and the stored text has to
        // be there before the load reads it.
        testing::Harness run;
        run.prefs().setString("BOUGHTITEMS", c.stored);
        run.load("Shop", [](Engine& e) { buildCatalogue(e, fiveDesigns()); });
        run.step();
        std::vector<std::string> names;
        for (const Ref<ShopItem>& i : ShopHandler::instance->shopItems) {
            if (i->unlocked) names.push_back(i->gameObject().name());
        }
        EXPECT_EQ(names, c.owned);
    }
    EXPECT_EQ(ShopHandler::hasEntry("a,,b", ""), true) << "empty pieces are entries";
}

TEST_F(ShopTest, BuyingStoresTheNameThenTakesThePoints) {
    // Both orders matter: with "GoldRush," stored first, a search for part of the text would take
    // Gold for already bought and not add it.
    for (bool goldFirst : {true, false}) {
        SCOPED_TRACE(goldFirst);
        testing::Harness run;
        run.prefs().setInt("SPECIALPOINTS", 100);
        auto build = [](Engine& e) { buildCatalogue(e, fiveDesigns()); };
        run.load("Shop", build);
        run.step();
        const char* first = goldFirst ? "Gold" : "GoldRush";
        const char* second = goldFirst ? "GoldRush" : "Gold";
        GameObject* one = run.find(first);
        // Darkened by hand, as this small catalogue does not tint its items; the purchase must
        // bring the full colour back.
        one->getComponent<SpriteRenderer>()->color = {0.3f, 0.3f, 0.3f, 1};
        one->getComponent<ShopItem>()->Buy();
        EXPECT_EQ(one->getComponent<SpriteRenderer>()->color, (Rgba{1, 1, 1, 1}));
        EXPECT_EQ(run.prefs().getString("BOUGHTITEMS"), std::string(first) + ",");
        EXPECT_EQ(run.prefs().getInt("SPECIALPOINTS"), 90);
        run.find(second)->getComponent<ShopItem>()->Buy();
        std::string both = std::string(first) + "," + second + ",";
        EXPECT_EQ(run.prefs().getString("BOUGHTITEMS"), both);
        // Again for a name already stored: the list stays, the points still go.
        ShopHandler::instance->UnlockShopItem(*run.find(first)->getComponent<ShopItem>());
        EXPECT_EQ(run.prefs().getString("BOUGHTITEMS"), both);
        // Three charges of 10 from 100: two purchases and the repeated unlock. The unlock call
        // does not ask whether the item is owned, so a caller has to.
        EXPECT_EQ(run.prefs().getInt("SPECIALPOINTS"), 70);
        // The comma after the last name leaves an empty piece at the end of the split, which
        // callers of this list will meet.
        EXPECT_EQ(ShopHandler::instance->GetBoughtItemsNames(),
                  (std::vector<std::string>{first, second, ""}));

        // A second load on the same preferences shows that ownership and balance come back from
        // storage and not from objects still in memory.
        run.load("Shop", build);
        run.step();
        EXPECT_TRUE(run.find("Gold")->getComponent<ShopItem>()->unlocked);
        EXPECT_TRUE(run.find("GoldRush")->getComponent<ShopItem>()->unlocked);
        EXPECT_EQ(ScoreHandler::instance->specialPoints, 70);
    }
}

TEST_F(ShopTest, APurchaseIsCommittedBeforeAnythingElseHappens) {
    // A second connection sees both writes at once: nothing waits for a flush or an exit,
    // so a kill right after the purchase loses neither.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("tavrik_shop_" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::remove(file);
    {
        testing::Harness run;
        run.rt.prefs = SqlitePrefsStore::open(file.string(), run.log());
        ASSERT_NE(run.rt.prefs, nullptr);
        // The services hold a plain pointer, and the line that opened the file replaced the store
        // it pointed to. It has to be redirected before the load, when the shop and the score
        // start to read.
        run.rt.engine.services().prefs = run.rt.prefs.get();
        run.rt.prefs->setInt("SPECIALPOINTS", 25);
        run.load("Shop", [](Engine& e) { buildCatalogue(e, fiveDesigns()); });
        run.step();
        run.find("Dots")->getComponent<ShopItem>()->Buy();
        // Opened while the first connection is still live, so it can see only what has been
        // committed: the name, and 25 - 10 = 15 points.
        auto other = SqlitePrefsStore::open(file.string(), run.log());
        EXPECT_EQ(other->getString("BOUGHTITEMS"), "Dots,");
        EXPECT_EQ(other->getInt("SPECIALPOINTS"), 15);
        run.rt.engine.shutdown();
    }
    // Both connections were closed at the end of the block above, so nothing holds the file any
    // more.
    std::filesystem::remove(file);
}

TEST_F(ShopTest, TheChosenDesignFallsBackToTheFirstChild) {
    struct Case {
        // No value means that the key is absent, which is a different start from a key holding
        // useless text.
        std::optional<std::string> stored;
        const char* chosen;
    };
    // "Shop" is the name of a real object in this scene, but one without a shop item, so finding
    // an object by name is not enough. "dots" fails on case, and the damaged and the huge text
    // must end at the first child as well.
    const std::vector<Case> cases = {
        {std::nullopt, "Plain"}, {"Dots", "Dots"},      {"Gold", "Gold"},
        {"", "Plain"},           {"Nothing", "Plain"},  {"dots", "Plain"},
        {"Shop", "Plain"},       {"\xff\xfe", "Plain"}, {std::string(10 << 20, 'N'), "Plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(missing)").substr(0, 40));
        testing::Harness run;
        if (c.stored) run.prefs().setString("SHOPITEMTOUSE", *c.stored);
        run.load("Shop", [](Engine& e) { buildCatalogue(e, fiveDesigns()); });
        run.step();
        ASSERT_TRUE(ShopHandler::instance->shopItemToUse);
        EXPECT_EQ(ShopHandler::instance->shopItemToUse->gameObject().name(), c.chosen);
    }
    // A name with no active object leaves an existing choice alone.
    load();
    // The first child is the fallback only when nothing is chosen yet. With Neon set, a failed
    // lookup must not move the choice back to Plain.
    shop().shopItemToUse = &item("Neon");
    h.prefs().setString("SHOPITEMTOUSE", "Gone");
    shop().GetShopItemToUseFromPrefs();
    EXPECT_EQ(shop().shopItemToUse.get(), &item("Neon"));
    shop().SetShopItemToUse(item("Dots"));
    EXPECT_EQ(h.prefs().getString("SHOPITEMTOUSE"), "Dots");
}

TEST_F(ShopTest, RowSpacesItemsByHalfTheirWidthsPlusOne) {
    // The centring shifts the whole row from the first frame on; the spacing stays.
    load({{"A", 1, 0, true}, {"B", 3}, {"C", 2}, {"D", 0.5f}});
    // Half of each width plus a gap of 1: 0.5 + 1.5 + 1 = 3, then 1.5 + 1 + 1 = 3.5, then 1 + 0.25
    // + 1 = 2.25. Differences are compared because the positions themselves are already moving.
    EXPECT_FLOAT_EQ(x("B") - x("A"), 0.5f + 1.5f + 1);
    EXPECT_FLOAT_EQ(x("C") - x("B"), 1.5f + 1 + 1);
    EXPECT_FLOAT_EQ(x("D") - x("C"), 1 + 0.25f + 1);
    for (const char* n : {"A", "B", "C", "D"}) {
        EXPECT_FLOAT_EQ(h.find(n)->position().y, 5);
        EXPECT_FLOAT_EQ(h.find(n)->position().z, 0);
    }

    h.load("One", [](Engine& e) {
        buildCatalogue(e, {{"Only", 2.5f, 0, true}});
        // Moved after the catalogue is built but before the first step, so the row has to take its
        // start from the container's place at that moment; y and z must stay the container's.
        e.find("Container")->setPosition({3, 5, 1});
    });
    h.step();
    EXPECT_EQ(shop().selectedItem.get(), &item("Only"));
    EXPECT_FLOAT_EQ(h.find("Only")->position().y, 5);
    EXPECT_FLOAT_EQ(h.find("Only")->position().z, 1);
    EXPECT_LT(x("Only"), 3) << "placed at the container, then pulled towards the centre";
    h.step(90);
    EXPECT_NEAR(x("Only"), 0, 1e-3);
}

// ---------------------------------------------------------------- carousel

TEST(ScrollDecay, ShrinksByThreeAndStopsBelowFiveRoundedHalfToEven) {
    // Each value must decay to the next one. The limit is tested on the rounded result: 8 - 3 = 5
    // stays, 6 - 3 = 3 becomes 0. 7.5 - 3 = 4.5 rounds to the even 4 and so stops, while 8.5 - 3 =
    // 5.5 rounds to 6 and goes on as 5.5, not as the rounded number.
    const std::vector<std::vector<float>> sequences = {
        {30, 27, 24, 21, 18, 15, 12, 9, 6, 0}, {7.5f, 0}, {8.5f, 5.5f, 0}, {8, 5, 0}, {4, 0},
    };
    for (const auto& seq : sequences) {
        for (float sign : {1.f, -1.f}) {
            SCOPED_TRACE(seq.front() * sign);
            // Written as i + 1 < size, so the last value, which has no successor, is not fed in.
            for (size_t i = 0; i + 1 < seq.size(); ++i)
                EXPECT_FLOAT_EQ(ScrollHandler::decay(seq[i] * sign), seq[i + 1] * sign);
        }
    }
    EXPECT_EQ(ScrollHandler::decay(0), 0);
}

TEST_F(ShopTest, SwipeMeasuresTheDragAndKeepsItsLastMovement) {
    load();
    shop().StepSelection(+1);  // away from the first item, whose stop would end any glide
    h.step(90);
    ScrollHandler& scroll = *ScrollHandler::instance;
    h.pointer().press(400, 600);
    h.step();
    EXPECT_TRUE(scroll.isScrolling);
    // With no earlier position to compare, a difference here would be a jump from wherever the
    // pointer was last.
    EXPECT_EQ(scroll.scrollPower, 0) << "the first held frame only records the position";
    h.pointer().moveTo(370, 600);
    h.step();
    EXPECT_EQ(scroll.positionVariation, -30);
    EXPECT_EQ(scroll.scrollPower, -30);
    h.pointer().release();
    h.step();
    EXPECT_FALSE(scroll.isScrolling);
    EXPECT_EQ(scroll.positionVariation, -30);
    // The frame of the release already decays once, from -30 to -27, while the measured movement
    // keeps its last value.
    EXPECT_EQ(scroll.scrollPower, -27);
}

TEST_F(ShopTest, AGlideStopsAtTheEndItemAndAnOverdragIsPulledBack) {
    load();
    // 90 frames are enough for a glide to run out and for the pull to the centre to finish within
    // the tolerance used here.
    auto settle = [&] { h.step(90); };
    settle();
    EXPECT_NEAR(x("Plain"), 0, 1e-3) << "the first item is centred at the screen's x";
    EXPECT_EQ(h.find("Plain")->localScale(), (Vec3{3, 3, 3}));

    // Fling left: the row glides until the last item is the nearest, then stops at once.
    h.pointer().press(600, 600);
    h.step();
    EXPECT_EQ(h.find("Plain")->localScale(), (Vec3{1, 1, 1})) << "a press restores it";
    // Four moves of 60 pixels, the last in the frame before the release, so the glide starts from
    // a movement of -60.
    for (int i = 0; i < 4; ++i) {
        h.pointer().moveTo(600 - 60 * float(i + 1), 600);
        h.step();
    }
    h.pointer().release();
    bool stopped = false;
    // By decay alone 60 would reach 0 in 19 frames; the bound of 200 just keeps a glide that does
    // not end from hanging the test.
    for (int i = 0; i < 200 && !stopped; ++i) {
        h.step();
        stopped = ScrollHandler::instance->scrollPower == 0;
        if (stopped) {
            // Asked in the very frame the power reaches 0, before the pull to the centre could
            // change which item is nearest.
            EXPECT_EQ(shop().getNearestItem(), &item("Neon"));
        }
    }
    ASSERT_TRUE(stopped);
    settle();
    EXPECT_NEAR(x("Neon"), 0, 1e-3);
    EXPECT_EQ(shop().selectedItem.get(), &item("Neon"));
    EXPECT_EQ(h.find("Neon")->localScale(), (Vec3{3, 3, 3})) << "enlarged once, not again";

    // Drag far past the first item and let go without moving in the last frame: no glide,
    // and the first item comes back to the centre.
    h.pointer().press(100, 600);
    h.step();
    // Twenty moves of 60 pixels, 1200 in all, carry the first item well past the centre; while the
    // pointer is held, nothing stops the row at its end.
    for (int i = 0; i < 20; ++i) {
        h.pointer().moveTo(100 + 60 * float(i + 1), 600);
        h.step();
    }
    h.step();  // held still: the last movement is 0
    h.pointer().release();
    h.step();
    EXPECT_EQ(ScrollHandler::instance->scrollPower, 0);
    // One frame after the release the row is still far off: it is drawn back over several frames
    // and does not jump.
    EXPECT_GT(x("Plain"), 5);
    settle();
    EXPECT_NEAR(x("Plain"), 0, 1e-3);
    EXPECT_EQ(shop().selectedItem.get(), &item("Plain"));
}

TEST_F(ShopTest, NearestItemTiesGoToTheEarlierOne) {
    load();
    h.step(60);
    // Move the row so that Gold (1.8) and GoldRush (3.6) stand equally far from the centre.
    for (const Ref<ShopItem>& i : shop().shopItems) {
        // The shift of 2.7 puts Gold at 1.8 - 2.7 = -0.9 and GoldRush at 3.6 - 2.7 = 0.9.
        Vec3 p = i->gameObject().position();
        i->gameObject().setPosition({p.x - 2.7f, p.y, p.z});
    }
    // Asked without a step, as a frame would pull the row towards the centre and break the tie.
    EXPECT_EQ(shop().getNearestItem(), &item("Gold"));
}

TEST_F(ShopTest, KeyStepsGlideOneItemAndSettle) {
    load();
    h.step(60);
    shop().StepSelection(+1);
    // The step itself shrinks the old item, with no frame in between; otherwise it would glide
    // away enlarged.
    EXPECT_EQ(h.find("Plain")->localScale(), (Vec3{1, 1, 1}));
    h.step(90);
    EXPECT_EQ(shop().selectedItem.get(), &item("Gold"));
    EXPECT_NEAR(x("Gold"), 0, 1e-3);
    shop().StepSelection(+1);
    // Two steps within one frame add up: the second counts from the target of the first and not
    // from the item still at the centre, so Gold leads to Dots.
    shop().StepSelection(+1);
    h.step(90);
    EXPECT_EQ(shop().selectedItem.get(), &item("Dots"));
    shop().StepSelection(-1);
    h.step(90);
    EXPECT_EQ(shop().selectedItem.get(), &item("GoldRush"));
    EXPECT_EQ(h.find("GoldRush")->localScale(), (Vec3{3, 3, 3}));
    shop().StepSelection(+1);
    shop().StepSelection(+1);
    shop().StepSelection(+1);  // past the end: stays on the last
    // From GoldRush the first two steps reach Neon and the third has nowhere to go. It must
    // neither wrap round to Plain nor push the row off its end.
    h.step(120);
    EXPECT_EQ(shop().selectedItem.get(), &item("Neon"));
}

// ---------------------------------------------------------------- the game's shop

class GameShopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.prefs().setInt("SPECIALPOINTS", ringDesigns()[1].price);
        // A player who has seen the tutorial: Play starts the run at once.
        h.prefs().setInt("TUTORIALSHOWN", 1);
        h.load(kGameSceneName, buildGameScene);
        h.step(2);
    }
    Button* button(const char* screen, const char* name) {
        return h.find(screen)->findChild(name)->getComponent<Button>();
    }
    ShopGUI& gui() { return *GUIManager::instance->shopGUI; }
    GameObject& screen() { return gui().gameObject(); }
    ShopItem& catalogue(size_t i) { return *ShopHandler::instance->shopItems.at(i); }
    // A finger's press and release on the middle of `target` as the harness's window lays it
    // out, the press seen by one frame.
    void tapOn(GameObject* target) {
        struct Find final : UiVisitor {
            GameObject* target = nullptr;
            UiRect rect{};
            void visit(const UiElement& e) override {
                if (e.object == target) rect = e.rect;
            }
        } find;
        find.target = target;
        std::vector<Canvas*> scratch;
        walkUi(h.engine(), 720, 1280, scratch, find);
        h.pointer().press((find.rect.x0 + find.rect.x1) / 2, (find.rect.y0 + find.rect.y1) / 2);
        h.step();
        h.pointer().release();
    }

    testing::Harness h;
};

// The row is the table of designs, each item with its row's name, picture and price.
TEST_F(GameShopTest, TheCatalogueHasTwelveDistinctDesignsAtClimbingPrices) {
    const auto& items = ShopHandler::instance->shopItems;
    ASSERT_GE(items.size(), 12u);
    ASSERT_EQ(items.size(), ringDesigns().size());
    for (size_t i = 0; i < items.size(); ++i) {
        const RingDesign& d = ringDesigns()[i];
        EXPECT_EQ(items[i]->gameObject().name(), d.name);
        EXPECT_EQ(items[i]->sprite->sprite->name, d.picture) << d.name;
        EXPECT_EQ(items[i]->price, d.price) << d.name;
        auto picture = proceduralPicture(d.picture);
        ASSERT_TRUE(picture) << d.name;
        EXPECT_EQ(picture->width, 256) << d.name;
    }
    EXPECT_FALSE(makeRingDesignPicture("ring_design_none"));
    EXPECT_TRUE(items[0]->unlockedByDefault);
    EXPECT_EQ(items[0]->price, 0);
    std::vector<std::string> pictures;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& name = items[i]->gameObject().name();
        EXPECT_EQ(name.find(','), std::string::npos);
        EXPECT_EQ(h.engine().findAll(name).size(), 1u) << name;
        if (i > 0) {
            EXPECT_GT(items[i]->price, items[i - 1]->price);
            EXPECT_FALSE(items[i]->unlockedByDefault);
            EXPECT_LT(items[i]->sprite->color.r, 1) << "not owned: darker";
        }
        const std::string& picture = items[i]->sprite->sprite->name;
        EXPECT_EQ(std::count(pictures.begin(), pictures.end(), picture), 0);
        pictures.push_back(picture);
    }
}

TEST_F(GameShopTest, FromTheMenuBuyChooseAndTheNextRunWearsIt) {
    button("MainMenuGUI", "ShopButton")->click();
    EXPECT_TRUE(screen().activeInHierarchy());
    EXPECT_TRUE(ShopCamera::instance->currentCamera->enabled());
    EXPECT_TRUE(ScrollHandler::instance->enabled());
    EXPECT_FALSE(h.find("MainMenuGUI")->activeSelf());
    h.step(30);
    EXPECT_TRUE(gui().playButton->activeSelf()) << "the default design is owned";
    EXPECT_FALSE(gui().unlockButton->activeSelf());
    EXPECT_EQ(gui().selectedItemText->text, catalogue(0).gameObject().name());

    // A drag to the left brings the second design to the centre.
    h.pointer().press(400, 640);
    h.step();
    // Three moves of 30 pixels bring the second design nearest to the centre.
    for (int i = 1; i <= 3; ++i) {
        h.pointer().moveTo(400 - 30 * float(i), 640);
        h.step();
    }
    // One frame held still makes the last movement 0, so the release starts no glide that could
    // carry the row on to the third design.
    h.step();
    h.pointer().release();
    h.step(60);
    ASSERT_EQ(ShopHandler::instance->selectedItem.get(), &catalogue(1));
    EXPECT_TRUE(gui().unlockButton->activeSelf());
    EXPECT_FALSE(gui().playButton->activeSelf());
    EXPECT_TRUE(gui().bottomSpecialPointImage->enabled());
    EXPECT_TRUE(gui().selectedItemPriceText->enabled());
    EXPECT_EQ(gui().selectedItemPriceText->text, std::to_string(catalogue(1).price));

    // Exactly the price: bought, the balance goes to 0 and the play button shows.
    h.find("UnlockButton")->getComponent<Button>()->click();
    // The balance changes in memory and in storage within the click itself; the buttons and labels
    // follow in the next frame, which is why a step comes before they are checked.
    EXPECT_EQ(ScoreHandler::instance->specialPoints, 0);
    EXPECT_EQ(h.prefs().getInt("SPECIALPOINTS"), 0);
    h.step();
    EXPECT_TRUE(gui().playButton->activeSelf());
    EXPECT_FALSE(gui().unlockButton->activeSelf());
    EXPECT_FALSE(gui().bottomSpecialPointImage->enabled());
    EXPECT_FALSE(gui().selectedItemPriceText->enabled());
    EXPECT_EQ(gui().specialPointsText->text, "0");

    // Play in the shop stores the choice and goes back to the menu. The run starts only with the
    // menu's own button, at the end of this test.
    gui().playButton->getComponent<Button>()->click();
    EXPECT_FALSE(screen().activeSelf());
    EXPECT_FALSE(ShopCamera::instance->currentCamera->enabled());
    EXPECT_FALSE(ScrollHandler::instance->enabled());
    EXPECT_TRUE(h.find("MainMenuGUI")->activeSelf());
    EXPECT_EQ(h.prefs().getString("SHOPITEMTOUSE"), catalogue(1).gameObject().name());

    auto picture = catalogue(1).sprite->sprite;
    h.step();
    for (GameObject* o : h.engine().findAll("ExternalRing")) {
        // Templates and rings out of play are passed over; the new picture is asked of the rings
        // that are live in the scene.
        if (o->isTemplate() || !o->activeInHierarchy()) continue;
        EXPECT_EQ(o->getComponent<SpriteRenderer>()->sprite, picture);
    }
    button("MainMenuGUI", "PlayButton")->click();
    EXPECT_EQ(TavrikGameManager::instance->gameState, TavrikGameManager::GameState::game);
}

// Enter on the focused Unlock and a click on it in the same frame: one purchase.
TEST_F(GameShopTest, TwoUnlocksInOneFrameBuyOnce) {
    const int price = ringDesigns()[1].price;
    h.prefs().setInt("SPECIALPOINTS", price + 20);
    h.load(kGameSceneName, buildGameScene);
    h.step(2);
    button("MainMenuGUI", "ShopButton")->click();
    ShopHandler::instance->StepSelection(+1);
    h.step(60);
    ASSERT_EQ(ShopHandler::instance->selectedItem.get(), &catalogue(1));
    GameObject* unlock = gui().unlockButton.get();
    ASSERT_TRUE(unlock->activeInHierarchy());
    unlock->getComponent<Button>()->click();  // the keyboard's, before the frame
    tapOn(unlock);
    h.step(2);
    EXPECT_TRUE(catalogue(1).unlocked);
    EXPECT_EQ(ScoreHandler::instance->specialPoints, 20);
    EXPECT_EQ(h.prefs().getInt("SPECIALPOINTS"), 20);
}

// Too few points: the unlock button looks disabled, and a press on it buys nothing and says
// how many points are missing, for a moment.
TEST_F(GameShopTest, TooFewPointsBuyNothingAndThePressSaysHowManyAreMissing) {
    h.prefs().setInt("SPECIALPOINTS", ringDesigns()[1].price - 1);
    h.load(kGameSceneName, buildGameScene);
    h.step(2);
    button("MainMenuGUI", "ShopButton")->click();
    ShopHandler::instance->StepSelection(+1);
    h.step(60);
    ASSERT_EQ(ShopHandler::instance->selectedItem.get(), &catalogue(1));
    Button* unlock = h.find("UnlockButton")->getComponent<Button>();
    EXPECT_TRUE(unlock->looksDisabled);
    EXPECT_FALSE(gui().notice->showing());
    unlock->click();
    h.step();
    EXPECT_FALSE(catalogue(1).unlocked);
    EXPECT_EQ(ScoreHandler::instance->specialPoints, ringDesigns()[1].price - 1);
    EXPECT_FALSE(h.prefs().hasKey("BOUGHTITEMS"));
    EXPECT_TRUE(gui().unlockButton->activeSelf());
    EXPECT_TRUE(gui().notice->showing());
    EXPECT_EQ(gui().notice->text(), "Not enough points: 1 more needed");
    h.step(125);
    EXPECT_FALSE(gui().notice->showing());
    // The points come: the button looks ready again.
    ScoreHandler::instance->increaseSpecialPoints(1);
    h.step();
    EXPECT_FALSE(unlock->looksDisabled);

    // Back leaves the choice as it was.
    screen().findChild("BackButton")->getComponent<Button>()->click();
    EXPECT_FALSE(screen().activeSelf());
    EXPECT_TRUE(h.find("MainMenuGUI")->activeSelf());
    EXPECT_FALSE(h.prefs().hasKey("SHOPITEMTOUSE"));
}

// While the shop is hidden its row is left alone, through the menu and a run's presses;
// opened, it still settles on the design in use.
TEST_F(GameShopTest, AHiddenShopLeavesItsRowAlone) {
    auto versions = [&] {
        std::vector<uint64_t> v{ShopItemContainer::instance->gameObject().transformVersion()};
        for (const Ref<ShopItem>& item : ShopHandler::instance->shopItems)
            v.push_back(item->gameObject().transformVersion());
        return v;
    };
    const std::vector<uint64_t> before = versions();
    h.step(30);
    button("MainMenuGUI", "PlayButton")->click();
    for (int press = 0; press < 3; ++press) {
        h.pointer().press(360, 900);
        h.step(10);
        h.pointer().release();
        h.step(10);
    }
    EXPECT_EQ(versions(), before);
    ASSERT_FALSE(screen().activeInHierarchy());

    TavrikGameManager::instance->GameOver(0);
    ASSERT_TRUE(h.stepUntil(
        [] {
            GameOverGUI* over = GameOverGUI::instance.get();
            return over && over->gameObject().activeSelf();
        },
        600));
    h.find("GameOverGUI")->findChild("ShopButton")->getComponent<Button>()->click();
    h.step(30);
    EXPECT_EQ(ShopHandler::instance->selectedItem.get(),
              ShopHandler::instance->shopItemToUse.get());
    EXPECT_NEAR(catalogue(0).gameObject().position().x, ShopHandler::instance->centerScreen.x,
                0.01f);
}

// After a relaunch the shop opens on the design in use, marked so, wherever a visit before
// left the row: PLAY keeps the choice instead of taking the first design back.
TEST_F(GameShopTest, TheShopOpensOnTheDesignInUseAndPlayKeepsIt) {
    const std::string worn(ringDesigns()[3].name);
    h.prefs().setString("BOUGHTITEMS", worn + ",");
    h.prefs().setString("SHOPITEMTOUSE", worn);
    h.load(kGameSceneName, buildGameScene);
    h.step(2);
    button("MainMenuGUI", "PlayButton")->click();
    TavrikGameManager::instance->GameOver(0);
    ASSERT_TRUE(h.stepUntil(
        [] {
            GameOverGUI* over = GameOverGUI::instance.get();
            return over && over->gameObject().activeSelf();
        },
        600));
    h.find("GameOverGUI")->findChild("ShopButton")->getComponent<Button>()->click();
    h.step(30);
    ASSERT_EQ(ShopHandler::instance->selectedItem.get(), &catalogue(3));
    EXPECT_TRUE(gui().inUseMark->activeInHierarchy());
    EXPECT_EQ(gui().selectedItemText->text, worn);

    // Back after a game over is a fresh load; from its menu's shop, another design carries no
    // mark, and the next visit in the same load opens on the one in use again.
    screen().findChild("BackButton")->getComponent<Button>()->click();
    h.step(2);
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        button("MainMenuGUI", "ShopButton")->click();
        h.step(30);
        ASSERT_EQ(ShopHandler::instance->selectedItem.get(), &catalogue(3));
        EXPECT_TRUE(gui().inUseMark->activeSelf());
        ShopHandler::instance->StepSelection(+1);
        h.step(60);
        ASSERT_EQ(ShopHandler::instance->selectedItem.get(), &catalogue(4));
        EXPECT_FALSE(gui().inUseMark->activeSelf());
        if (visit == 0) screen().findChild("BackButton")->getComponent<Button>()->click();
    }
    ShopHandler::instance->StepSelection(-1);
    h.step(60);
    EXPECT_TRUE(gui().inUseMark->activeSelf());
    gui().playButton->getComponent<Button>()->click();
    EXPECT_EQ(h.prefs().getString("SHOPITEMTOUSE"), worn);
}

// The names the shop shows are the interface language's; what is stored stays the design's
// own name.
TEST(GameShopNames, EveryDesignIsNamedInEveryLanguage) {
    testing::Harness h;
    h.engine().services().deviceLanguage = "German";
    std::string silver(ringDesigns()[1].name);
    h.prefs().setInt("SPECIALPOINTS", ringDesigns()[1].price);
    h.load(kGameSceneName, buildGameScene);
    h.step(2);
    GUIManager::instance->ShowShopGUI();
    ShopGUI& gui = *ShopGUI::instance;
    h.step(30);
    EXPECT_EQ(gui.selectedItemText->text, "Klassisch");
    EXPECT_EQ(gui.inUseMark->getComponent<TextLabel>()->text, "IN BENUTZUNG");
    ShopHandler::instance->StepSelection(+1);
    h.step(60);
    EXPECT_EQ(gui.selectedItemText->text,
              h.engine().services().localization->text(designNameKey(silver)));
    gui.onUnlockButtonClick();
    gui.onPlayButtonClick();
    EXPECT_EQ(h.prefs().getString("BOUGHTITEMS"), silver + ",");
    EXPECT_EQ(h.prefs().getString("SHOPITEMTOUSE"), silver);

    // Every table names every design, each differently from the others.
    Localization& loc = *h.engine().services().localization;
    for (const GameTextTable& table : gameTextTables()) {
        loc.setLanguage(table.language);
        std::set<std::string> names;
        for (const RingDesign& entry : ringDesigns()) {
            std::string key = designNameKey(entry.name);
            EXPECT_NE(loc.text(key), key) << table.language;
            names.insert(std::string(loc.text(key)));
        }
        EXPECT_EQ(names.size(), ringDesigns().size()) << table.language;
    }
}

// The world of a finished run is spent (its ball is gone): back and play lead to the menu
// over a fresh load, pressed in a frame as a finger does or between frames as the bot does.
// From the menu's own shop nothing is reloaded.
TEST_F(GameShopTest, EveryWayBackToTheMenuShowsItOverAFreshWorld) {
    using Gs = TavrikGameManager::GameState;
    struct Case {
        const char* button;
        bool afterGameOver;
        bool byFinger;
    } cases[] = {{"BackButton", true, true},
                 {"PlayButton", true, false},
                 {"BackButton", true, false},
                 {"BackButton", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.afterGameOver ? " after a game over" : "") +
                     (c.byFinger ? " by finger" : ""));
        h.load(kGameSceneName, buildGameScene);
        h.step(2);
        if (c.afterGameOver) {
            button("MainMenuGUI", "PlayButton")->click();
            h.pointer().press(360, 1000);  // beside every button: the run's first touch
            h.step(2);
            h.pointer().release();
            ASSERT_TRUE(h.stepUntil(
                [] { return TavrikGameManager::instance->gameState == Gs::gameover; }, 3000));
            h.find("GameOverGUI")->findChild("ShopButton")->getComponent<Button>()->click();
        } else {
            button("MainMenuGUI", "ShopButton")->click();
        }
        Ref<PlayerController> ball = PlayerController::instance.get();
        h.step(10);
        ASSERT_TRUE(screen().activeInHierarchy());
        GameObject* way = screen().findChild(c.button);
        if (std::string(c.button) == "PlayButton") way = gui().playButton.get();
        ASSERT_TRUE(way && way->activeInHierarchy());
        if (c.byFinger) {
            tapOn(way);
        } else {
            way->getComponent<Button>()->click();
        }
        h.step(2);
        EXPECT_EQ(TavrikGameManager::instance->gameState, Gs::menu);
        EXPECT_TRUE(h.find("MainMenuGUI")->activeInHierarchy());
        EXPECT_FALSE(screen().activeInHierarchy());
        EXPECT_EQ(bool(ball), !c.afterGameOver) << "a fresh load only after a game over";
        ASSERT_TRUE(PlayerController::instance);
        EXPECT_TRUE(PlayerController::instance->gameObject().activeInHierarchy());
        EXPECT_FALSE(TavrikGameManager::instance->runEnded);

        // Play on that menu starts the run in that load.
        Ref<PlayerController> fresh = PlayerController::instance.get();
        button("MainMenuGUI", "PlayButton")->click();
        h.step();
        EXPECT_TRUE(fresh);
        EXPECT_EQ(TavrikGameManager::instance->gameState, Gs::game);
        EXPECT_TRUE(h.find("InGameGUI")->activeSelf());
    }
}

TEST_F(GameShopTest, TheBotShopsWithThePointerAndPlaysOn) {
    struct Calls : Trace {
        void emit(std::string_view ev, nlohmann::json fields) override {
            if (ev == "video" && fields.contains("coins")) coins += fields["coins"].get<int>();
            if (ev == "shop")
                calls.push_back(fields.value("call", "") + " " +
                                fields.value("item", std::string()));
        }
        std::vector<std::string> calls;
        int coins = 0;
    } trace;
    int cheapest = ringDesigns()[1].price, next = ringDesigns()[2].price;
    h.prefs().setInt("SPECIALPOINTS", cheapest + next - 1);
    h.load(kGameSceneName, buildGameScene);
    h.step(2);
    h.engine().setTrace(&trace);
    AutoplayBot bot(h.engine(), h.pointer());
    bot.shopEveryGameOvers = 1;
    button("MainMenuGUI", "PlayButton")->click();
    TavrikGameManager::instance->GameOver(0);
    bool started = false;
    for (int i = 0; i < 3000 && !started; ++i) {
        bot.act();
        h.step();
        started = TavrikGameManager::instance->gameState == TavrikGameManager::GameState::game;
    }
    h.engine().setTrace(nullptr);
    ASSERT_TRUE(started) << "from the shop through the menu into a fresh run";
    std::string name(ringDesigns()[1].name);
    EXPECT_EQ(h.prefs().getString("BOUGHTITEMS"), name + ",");
    EXPECT_EQ(h.prefs().getString("SHOPITEMTOUSE"), name);
    // The price went, and whatever the video the bot watched first brought came in.
    EXPECT_EQ(h.prefs().getInt("SPECIALPOINTS"), cheapest + next - 1 - cheapest + trace.coins);
    EXPECT_EQ(trace.calls, (std::vector<std::string>{"Activate Classic", "Buy " + name,
                                                     "Deactivate " + name, "Use " + name}));
}

// The shop's layer does not take every press: the carousel needs the swipes. Its buttons
// take theirs, and nothing below it is live while it is open (the menu and the game-over
// screen are hidden, and the ball waits for a run).
TEST_F(GameShopTest, PressesOnTheButtonsAreTheirsAndTheRestSwipeTheRow) {
    button("MainMenuGUI", "ShopButton")->click();
    h.step(30);
    h.pointer().press(400, 640);
    h.step();
    h.pointer().moveTo(300, 640);
    h.step();
    EXPECT_TRUE(ScrollHandler::instance->isScrolling);
    // The whole move from 400 to 300 falls within one frame, hence -100.
    EXPECT_EQ(ScrollHandler::instance->positionVariation, -100);
    h.pointer().release();
    h.step(60);
    // The press and release in the middle of the screen moved the row and did nothing else: the
    // shop is still open.
    EXPECT_TRUE(screen().activeSelf());

    // The back button, top left of a 720 x 1280 screen: the press is the button's.
    h.pointer().press(115, 77);
    h.step();
    // The carousel must not see a press that belongs to a button, or leaving the shop would drag
    // the row as well.
    EXPECT_FALSE(ScrollHandler::instance->isScrolling);
    h.pointer().release();
    h.step();
    // Checked after the release, as a click is complete only when the press is let go over the
    // button.
    EXPECT_FALSE(screen().activeSelf());
    EXPECT_TRUE(h.find("MainMenuGUI")->activeSelf());
}

}  // namespace
}  // namespace tvk
