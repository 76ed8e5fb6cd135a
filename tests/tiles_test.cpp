/*
 * Runs a small world on the test harness and checks how the pillar strip is built, recycled and
 * coloured, where rings and level gates appear, and how passing a gate fades sky and fog. A test
 * first loads the world and then steps once, since the first update builds the 80 tiles; after
 * that the player's x decides whether a frame recycles a tile. Scripted random draws make heights
 * and theme choices exact, and the order in which they are queued must match the order in which
 * the spawner draws. The last test scrolls a texture without any world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/sounds_manager.h"
#include "platform/audio/audio.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/renderers.h"
#include "player/player_controller.h"
#include "support/harness.h"
#include "support/stand_ins.h"
#include "world/circles_spawner.h"
#include "world/level_separator.h"
#include "world/level_separator_effect.h"
#include "world/ring_score.h"
#include "world/underground.h"
#include "world/world_tile_base.h"
#include "world/world_tile_spawner.h"

namespace tvk {
namespace {

// Sky and fog start out different, so a test can tell which of the two a fade began from.
const Rgba kSky{0.1f, 0.2f, 0.3f, 1};
const Rgba kFog{0.9f, 0.8f, 0.7f, 1};

// Every colour of every theme differs from every other, so a colour names its theme and slot.
ColorTemplate theme(int i) {
    // Starts at 0.1 and not at 0, where the four slots would all be the same black.
    float t = 0.1f * float(i + 1);
    return {{t, 0, 0, 1}, {0, t, 0, 1}, {0, 0, t, 1}, {t, t, 0, 1}};
}

const char* const kSounds[] = {"button", "gameover", "collect", "levelpass", "smash", "swoosh"};

struct WorldOptions {
    int themes = 3;
    int ringSpacing = 20;
};

class TilesTest : public ::testing::Test {
  protected:
    // Builds the scene only; the strip appears with the first h.step() after it. Options that a
    // test leaves out keep their defaults of three themes and a ring every 20 tiles.
    void load(WorldOptions o = {}) {
        h.load("world", [o](Engine& e) {
            GameObject* player = e.createObject("Player");
            player->setTag("Player");
            player->addComponent<PlayerController>();

            testing::addSoundsManager(e, kSounds, 100);  // long enough to stay countable

            GameObject* camera = e.createObject("Camera");
            camera->setTag("MainCamera");
            camera->addComponent<Camera>()->backgroundColor = kSky;
            e.createObject("Settings")->addComponent<RenderSettings>()->fogColor = kFog;

            // A pillar whose first far-ground part is hidden: only the active one is coloured.
            GameObject* pillar = e.createTemplate("Pillar");
            // The x scale becomes the distance between tiles, so tile n stands at x = 2n
            // throughout these tests.
            pillar->setLocalScale({2, 10, 2});
            pillar->addComponent<Renderer>();
            GameObject* hidden = e.createObject("HiddenGround", pillar);
            hidden->setActive(false);
            hidden->addComponent<Underground>()->rend = hidden->addComponent<Renderer>();
            GameObject* ground = e.createObject("FarGround", pillar);
            ground->addComponent<Underground>()->rend = ground->addComponent<Renderer>();

            // The template has no LevelSeparator, yet the tests expect one on each placed gate.
            // Its tilt of 30 degrees shows that a placed copy keeps the template's rotation.
            GameObject* gate = e.createTemplate("Gate");
            gate->setEulerAngles({0, 0, 30});

            GameObject* ring = e.createTemplate("Ring");
            ring->addComponent<RingScore>();

            auto* circles = e.createObject("Circles")->addComponent<CirclesSpawner>();
            circles->circleBase = ring;
            circles->spawnCircleEveryXPillars = o.ringSpacing;

            auto* spawner = e.createObject("Spawner")->addComponent<WorldTileSpawner>();
            spawner->baseTile = pillar;
            spawner->levelSeparator = gate;
            // With no themes the list stays empty, which is the case that
            // WithoutAThemeNoStripIsBuiltAndFramesGoOn needs.
            for (int i = 0; i < o.themes; ++i)
                spawner->templates.push_back(theme(i));
        });
    }

    WorldTileSpawner& spawner() { return *WorldTileSpawner::instance; }
    GameObject& player() { return PlayerController::instance->gameObject(); }
    // The list runs from the oldest tile to the newest, so back() is the one just placed. It must
    // not be called while the list is empty.
    WorldTileBase& newest() { return *spawner().tilesList.back(); }

    int plays(const char* sound) { return testing::soundsPlaying(h, sound); }
    std::vector<GameObject*> rootsWith(const std::string& name) {
        std::vector<GameObject*> out;
        for (GameObject* o : h.engine().objects()) {
            // Placed gates and rings bear the names of their templates, so without the isTemplate
            // check each count would be one too high.
            if (o && o->alive() && !o->isTemplate() && !o->parent() && o->name() == name)
                out.push_back(o);
        }
        return out;
    }
    // Spawn indices of the rings, read back from their x.
    std::set<int> ringIndices() {
        std::set<int> out;
        // Adding a half before the cut to int rounds to the nearest index, so a ring at x = 39.999
        // still counts as tile 20.
        for (GameObject* r : rootsWith("Ring"))
            out.insert(int(r->position().x / spawner().tileXScale + 0.5f));
        return out;
    }

    testing::Harness h;
};

TEST_F(TilesTest, FirstUpdateBuildsAContinuousLevelStripFromTheFirstTheme) {
    load();
    h.step();
    WorldTileSpawner& s = spawner();
    ASSERT_EQ(s.tilesList.size(), 80u);
    // Indices count from 0, so the last of the 80 tiles is number 79; recycled tiles go on from
    // 80.
    EXPECT_EQ(s.currentSpawnedTile, 79);
    EXPECT_EQ(s.currentTemplate, 0);
    EXPECT_EQ(s.tileXScale, 2.f);
    for (int i = 0; i < 80; ++i) {
        WorldTileBase& tile = *s.tilesList[size_t(i)];
        GameObject& root = tile.gameObject();
        EXPECT_EQ(root.parent(), &s.gameObject());
        EXPECT_EQ(root.position(), (Vec3{float(i) * 2, 0, 0}));
        ASSERT_EQ(root.children().size(), 2u);
        // Bottom first, top second, both copies of the pillar at the root's x.
        EXPECT_EQ(root.children()[0], tile.bottom.get());
        EXPECT_EQ(root.children()[1], tile.top.get());
        EXPECT_EQ(tile.bottom->position().x, float(i) * 2);
        EXPECT_EQ(tile.top->localScale(), (Vec3{2, 10, 2}));
        EXPECT_EQ(tile.materialBottom.get(), tile.bottom->getComponent<Renderer>());
        EXPECT_EQ(tile.materialTop.get(), tile.top->getComponent<Renderer>());
        // The first six tiles keep a fixed height, with the bottom pillar 115 below the top one:
        // 55 - 115 = -60. The random walk begins at tile 6.
        if (i <= 5) {
            EXPECT_EQ(tile.top->position().y, 55.f) << i;
            EXPECT_EQ(tile.bottom->position().y, -60.f) << i;
        }
    }
}

TEST_F(TilesTest, HeightWalkAcceptsTheBoundsAndStepsBackIntoTheBand) {
    // Scripted steps from tile 6 on, with the ring lift of tile 20 in its place.
    std::vector<float> steps = {2,  2,  2,  2,  2,  2,  2,  // tiles 6-12: 69
                                1,                          // 13: exactly 70, no further step
                                2,  -1, -1,                 // 14: 72, walked back to 70
                                -2, -2, -2, -2, -2, -2,     // 15-20: 68 ... 58
                                7,                          // the ring of tile 20
                                -2, -2, -2, -2, -2, -2, -2, -2, -2,  // 21-29: 56 ... 40
                                -2, 1,  1,                           // 30: 38, back to 40
                                2};                                  // 31: 42
    // Queued before the load because the first step draws for the whole strip at once. Tile 20
    // draws its height and then its ring's lift from the same queue, so without the 7 every later
    // height would shift by one draw.
    for (float f : steps)
        h.random().pushFloat(f);
    load();
    h.step();
    std::vector<std::pair<int, float>> expected = {{12, 69}, {13, 70}, {14, 70}, {15, 68}, {20, 58},
                                                   {21, 56}, {29, 40}, {30, 40}, {31, 42}};
    // Seven steps of 2 from 55 give 69 at tile 12. Tile 14 reaches 72 and draws again until it is
    // back at 70, and both 70 and 40 count as inside.
    for (auto [n, height] : expected) {
        WorldTileBase& tile = *spawner().tilesList[size_t(n)];
        EXPECT_EQ(tile.top->position().y, height) << n;
        EXPECT_EQ(tile.bottom->position().y, height - 115) << n;
    }
}

// A walk that keeps climbing would never come back by itself: each placement gets a bounded
// number of draws and still ends inside the band, next to the bound it left.
TEST_F(TilesTest, HeightExcursionsAreCutShortAndEndInsideTheBand) {
    load();
    h.step();
    // So far ahead that the oldest tile is always out of range, which makes every frame place one
    // tile.
    player().setPosition({100'000, 0, 0});
    // With nothing but +2 to draw, a walk above 70 cannot return by itself. At 1027 draws a frame
    // at most, 3000 last for at least two such frames; the -2 draws then push the other way.
    for (int i = 0; i < 3000; ++i)
        h.random().pushFloat(2);
    for (int i = 0; i < 3000; ++i)
        h.random().pushFloat(-2);
    for (int frame = 0; frame < 60; ++frame) {
        int before = h.random().floatDraws();
        h.step();
        // The height step, the excursion's budget, the landing and a ring's lift.
        ASSERT_LE(h.random().floatDraws() - before, 1 + 1024 + 1 + 1) << frame;
        float height = newest().top->position().y;
        ASSERT_GE(height, 40.f) << frame;
        ASSERT_LE(height, 70.f) << frame;
    }
}

// One long run: thousands of placements by a ball far ahead, checked as each is made.
TEST_F(TilesTest, RecyclingKeepsEveryInvariantOverThousandsOfPlacements) {
    load();
    h.step();
    // The ball never moves again: at 2 per tile, 3200 placements reach only x = 6558, so the strip
    // never catches up.
    player().setPosition({100'000, 0, 0});

    std::vector<int> themeChanges;
    int theme = spawner().currentTemplate;
    size_t separators = 0;
    for (int frame = 0; frame < 3200; ++frame) {
        int before = spawner().currentSpawnedTile;
        h.step();
        WorldTileSpawner& s = spawner();
        ASSERT_EQ(s.currentSpawnedTile, before + 1) << "one tile per frame";
        const int n = s.currentSpawnedTile;
        WorldTileBase& tile = newest();
        float height = tile.top->position().y;
        ASSERT_GE(height, 40.f) << n;
        ASSERT_LE(height, 70.f) << n;
        ASSERT_EQ(tile.bottom->position().y, height - 115) << n;
        ASSERT_EQ(tile.gameObject().position().x, float(n) * 2);
        // The strip is always 80 consecutive tiles: when tile n joins at the back, tile n - 79 is
        // at the front.
        ASSERT_EQ(s.tilesList.front()->gameObject().position().x, float(n - 79) * 2);

        // Must come before the gate and colour checks: the tile that brings the change already
        // wears the new theme, and its gate carries the new ambient.
        if (s.currentTemplate != theme) {
            themeChanges.push_back(n);
            theme = s.currentTemplate;
        }
        auto gates = rootsWith("Gate");
        // At most one gate may appear per frame. Gates are never removed here because nothing
        // passes them, so the count only grows.
        if (gates.size() != separators) {
            ASSERT_EQ(gates.size(), separators + 1);
            separators = gates.size();
            GameObject* gate = gates.back();
            LevelSeparator* separator = gate->getComponent<LevelSeparator>();
            ASSERT_NE(separator, nullptr);
            EXPECT_EQ(separator->ambient, s.templates[size_t(theme)].colAmbient);
            EXPECT_EQ(gate->position().x, float(n) * 2);
            // Halfway between the two pillars, which are 115 apart: 115 / 2 = 57.5 below the top
            // one.
            EXPECT_NEAR(gate->position().y, height - 57.5f, 1e-4);
            EXPECT_NEAR(gate->eulerAngles().z, 30, 1e-3);
        }

        // Colours alternate strictly, across the end of the first batch too.
        const ColorTemplate& t = s.templates[size_t(theme)];
        // Index 0 is the first, hence odd, pillar, so even indices take colOddPillars. The first
        // batch ends at 79 and the first recycled tile is 80, so the alternation runs on without a
        // break.
        Rgba expected = n % 2 == 0 ? t.colOddPillars : t.colEvenPillars;
        ASSERT_EQ(tile.materialBottom->material().color, expected) << n;
        ASSERT_EQ(tile.materialTop->material().color, expected) << n;
        ASSERT_EQ(tile.bottom->findChild("FarGround")->getComponent<Renderer>()->material().color,
                  t.colFarGround);
        // The inactive part must keep its plain white while its active sibling takes the theme's
        // colour.
        ASSERT_EQ(tile.bottom->findChild("HiddenGround")
                      ->getComponent<Renderer>()
                      ->sharedMaterial()
                      .color,
                  (Rgba{1, 1, 1, 1}));
    }

    ASSERT_GE(themeChanges.size(), 3u);
    // Changes fall on tiles 103, 207, 311 and so on.
    for (size_t i = 0; i < themeChanges.size(); ++i)
        EXPECT_EQ(themeChanges[i], 103 + 104 * int(i));
    // Holds because with three themes each draw picks another one, so every gate shows as a
    // change. With a single theme gates come without any.
    EXPECT_EQ(separators, themeChanges.size());

    // Rings stand at the top level and not under their tile, so those of tiles recycled long ago
    // are still here to be counted.
    std::set<int> rings = ringIndices();
    std::set<int> expectedRings;
    for (int n = 20; n <= spawner().currentSpawnedTile; n += 20)
        expectedRings.insert(n);
    EXPECT_EQ(rings, expectedRings);
}

TEST_F(TilesTest, ASingleThemeStillMakesSeparatorsEvery104Tiles) {
    load({.themes = 1});
    h.step();
    player().setPosition({100'000, 0, 0});
    // 79 + 400 = 479 lies past the gates at 103, 207, 311 and 415 but short of the next at 519,
    // hence four.
    h.step(400);  // up to spawn index 479
    auto gates = rootsWith("Gate");
    ASSERT_EQ(gates.size(), 4u);
    for (size_t i = 0; i < gates.size(); ++i) {
        EXPECT_EQ(gates[i]->position().x, float(103 + 104 * int(i)) * 2);
        EXPECT_EQ(gates[i]->getComponent<LevelSeparator>()->ambient, theme(0).colAmbient);
    }
    EXPECT_EQ(spawner().currentTemplate, 0);
}

TEST_F(TilesTest, LaterThemeDrawsNeverRepeatTheThemeInUse) {
    load();
    h.step();
    WorldTileSpawner& s = spawner();
    int draws = h.random().intDraws();
    h.random().pushInt(0);  // the theme in use: drawn again
    h.random().pushInt(0);
    h.random().pushInt(2);
    s.SelectTemplate();
    EXPECT_EQ(s.currentTemplate, 2);
    EXPECT_EQ(s.savedTemplate, 2);
    // Two draws of the current theme are thrown away and the third is taken, so all three scripted
    // values are used up.
    EXPECT_EQ(h.random().intDraws(), draws + 3);
}

TEST_F(TilesTest, ASingleThemeIsTakenAgainWithOneDraw) {
    load({.themes = 1});
    h.step();
    int draws = h.random().intDraws();
    // The only theme is the one in use, so drawing until another came up would never end; the
    // first draw must be accepted.
    spawner().SelectTemplate();
    EXPECT_EQ(spawner().currentTemplate, 0);
    EXPECT_EQ(h.random().intDraws(), draws + 1);
}

TEST_F(TilesTest, WithoutAThemeNoStripIsBuiltAndFramesGoOn) {
    load({.themes = 0});
    h.step();
    player().setPosition({1000, 0, 0});
    h.step(10);
    EXPECT_TRUE(spawner().tilesList.empty());
    EXPECT_TRUE(rootsWith("Tile").empty());
    // Eleven frames leave one line in the log: the error is reported once, not on every update.
    ASSERT_EQ(h.log().lines().size(), 1u);
    EXPECT_EQ(h.log().lines()[0].level, LogLevel::error);
}

struct RingSpacingCase {
    int spacing;
    int first;
    int step;
};

class RingSpacingTest : public TilesTest, public ::testing::WithParamInterface<RingSpacingCase> {};

TEST_P(RingSpacingTest, RingsHangAboveMultiplesOfTheSpacingFromTile2On) {
    load({.ringSpacing = GetParam().spacing});
    h.step();
    std::set<int> expected;
    // Spacing 20 gives 20, 40 and 60 within the first 80 tiles. Spacing 1 starts at 2, as tiles 0
    // and 1 never get a ring.
    for (int n = GetParam().first; n < 80; n += GetParam().step)
        expected.insert(n);
    EXPECT_EQ(ringIndices(), expected);
    // Hung from the bottom pillar of its tile, at the top level.
    for (GameObject* ring : rootsWith("Ring")) {
        int n = int(ring->position().x / 2 + 0.5f);
        float bottom = spawner().tilesList[size_t(n)]->bottom->position().y;
        // The lift is random, so only its range can be checked: 11 to 13 above the bottom pillar,
        // with a little room for float rounding.
        EXPECT_GE(ring->position().y - bottom, 6 + 5.f - 1e-4f);
        EXPECT_LE(ring->position().y - bottom, 8 + 5.f + 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Spacings, RingSpacingTest,
                         ::testing::Values(RingSpacingCase{20, 20, 20}, RingSpacingCase{1, 2, 1},
                                           RingSpacingCase{2, 2, 2}));

struct PoolingCase {
    float playerX;
    int frames;
    int recycled;
};

class PoolingTest : public TilesTest, public ::testing::WithParamInterface<PoolingCase> {};

// Tiles sit 2 apart from x = 0; the first is recycled only when strictly more than 15 behind.
TEST_P(PoolingTest, RecyclesStrictlyBehindTheBallAtMostOneAFrame) {
    load();
    h.step();
    player().setPosition({GetParam().playerX, 0, 0});
    h.step(GetParam().frames);
    // The first batch ends at index 79, so whatever lies beyond it is the number of tiles
    // recycled.
    EXPECT_EQ(spawner().currentSpawnedTile - 79, GetParam().recycled);
}

// At 15 the first tile is exactly 15 behind and stays; at 15.5 it goes. At 17 the second tile, at
// x = 2, is exactly 15 behind, so 17.5 is needed for two. From 10,000 every frame recycles, but
// only one tile.
INSTANTIATE_TEST_SUITE_P(Distances, PoolingTest,
                         ::testing::Values(PoolingCase{0, 30, 0}, PoolingCase{15, 30, 0},
                                           PoolingCase{15.5f, 30, 1}, PoolingCase{17, 30, 1},
                                           PoolingCase{17.5f, 30, 2}, PoolingCase{10'000, 25, 25}));

class SeparatorTest : public TilesTest {
  protected:
    // The step comes first so that a theme is selected whose ambient the gate can take. The
    // strip's own first gate would come at tile 103, so the one placed by hand here is the only
    // one.
    void SetUp() override {
        load();
        h.step();
        spawner().ActivateLevelSeparator(10, 20, 0);
        gate = rootsWith("Gate").front();
        separator = gate->getComponent<LevelSeparator>();
        GameObject* other = h.engine().createObject("Rock");
        rock = other->addComponent<BoxCollider>();
        // Sits on the object tagged "Player", while the rock has no tag. The tests hand these
        // colliders to onTriggerEnter themselves, so no physics contact is needed.
        ball = player().addComponent<SphereCollider>();
    }
    Camera& camera() { return *Camera::main; }
    RenderSettings& settings() { return *RenderSettings::current; }

    GameObject* gate = nullptr;
    LevelSeparator* separator = nullptr;
    Collider* rock = nullptr;
    Collider* ball = nullptr;
};

TEST_F(SeparatorTest, IsPlacedAtTheTopLevelWithTheSelectedThemesAmbient) {
    EXPECT_EQ(gate->parent(), nullptr);
    EXPECT_EQ(gate->position(), (Vec3{10, 20, 0}));
    EXPECT_NEAR(gate->eulerAngles().z, 30, 1e-3);
    EXPECT_EQ(separator->ambient, theme(0).colAmbient);
    EXPECT_FALSE(separator->taken);
}

TEST_F(SeparatorTest, OtherCollidersOnlyRingItAndThePlayerPassesItOnce) {
    // A Ref turns false once its object is destroyed, so the wait below can test it; the raw gate
    // pointer would be left dangling.
    Ref<GameObject> alive = gate;
    separator->onTriggerEnter(*rock);
    EXPECT_EQ(plays("levelpass"), 1);
    EXPECT_FALSE(separator->taken);
    h.step(200);  // well past 3 s: an untaken gate stays
    ASSERT_TRUE(alive);
    EXPECT_EQ(camera().backgroundColor, kSky);
    EXPECT_EQ(settings().fogColor, kFog);

    separator->onTriggerEnter(*ball);
    // The total and not the increase: the clips last 100 seconds, so the source started by the
    // rock is still alive.
    EXPECT_EQ(plays("levelpass"), 2);
    EXPECT_TRUE(separator->taken);
    // Once taken, the gate ignores the ball and the rock alike, so neither call adds a sound.
    separator->onTriggerEnter(*ball);
    separator->onTriggerEnter(*rock);
    EXPECT_EQ(plays("levelpass"), 2);

    double passed = h.engine().time().time;
    h.stepUntil([&] { return !alive; }, 400);
    // The gate goes three seconds after the pass, give or take one and a half frames. The fade is
    // long over by then, so the colours below are exact.
    EXPECT_NEAR(h.engine().time().time - passed, 3, 1.5 / 60);
    EXPECT_EQ(camera().backgroundColor, theme(0).colAmbient);
    EXPECT_EQ(settings().fogColor, theme(0).colAmbient);
}

TEST_F(SeparatorTest, PassActivatesItsDestroyEffectWhenItHasOne) {
    GameObject* burst = h.engine().createObject("Burst", gate);
    burst->setActive(false);
    separator->destroyEffect = burst;
    separator->onTriggerEnter(*ball);
    EXPECT_TRUE(burst->activeSelf());
}

// The fade starts from the sky: fog that differs from it jumps at the first step.
TEST_F(SeparatorTest, FadeBlendsFogAndSkyFromTheSkyToExactlyTheTarget) {
    const Rgba target{1, 0, 1, 1};
    spawner().TriggerLevelChange(target);
    // The trigger makes its first step at once, before any h.step(): 1/60 of a second out of 0.3
    // is about 0.056. Red then goes from the sky's 0.1 to 0.15, while a start from the fog's 0.9
    // would give about 0.906.
    float first = float(1.0 / 60.0) / 0.3f;
    EXPECT_NEAR(settings().fogColor.r, lerp(kSky, target, first).r, 1e-5);
    EXPECT_NEAR(settings().fogColor.g, lerp(kSky, target, first).g, 1e-5);
    EXPECT_EQ(camera().backgroundColor, settings().fogColor);
    // Eleven steps in all, about 0.61 of the way. The next ten bring it past the 18 steps that
    // fill 0.3 seconds, where it must stop exactly on the target.
    h.step(10);
    EXPECT_NE(settings().fogColor, target);
    EXPECT_EQ(camera().backgroundColor, settings().fogColor);
    h.step(10);
    EXPECT_EQ(settings().fogColor, target);
    EXPECT_EQ(camera().backgroundColor, target);
}

TEST_F(SeparatorTest, FadeReachesTheTargetAtOnceWithAFrameOf03Seconds) {
    // 0.15 seconds at double speed is 0.3 of game time, the whole fade. The h.step() before the
    // trigger makes this the current frame time, which the trigger's first step uses.
    h.engine().setTimeScale(2);
    h.frameClock().setStep(0.15);
    h.step();
    spawner().TriggerLevelChange(theme(2).colAmbient);
    EXPECT_EQ(settings().fogColor, theme(2).colAmbient);
    EXPECT_EQ(camera().backgroundColor, theme(2).colAmbient);
}

TEST_F(SeparatorTest, FadeStandsStillWhileGameTimeDoes) {
    spawner().TriggerLevelChange({1, 1, 1, 1});
    // Read after the immediate first step, so the colour is already between start and target, and
    // any further progress would show.
    Rgba partway = settings().fogColor;
    h.engine().setTimeScale(0);
    h.step(100);
    EXPECT_EQ(settings().fogColor, partway);
}

struct ScrollCase {
    float speed;
    Vec2 preset;
};

class ScrollTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollTest, OffsetFollowsTheScrolledValueEveryFrameWithXAtZero) {
    testing::Harness h;
    auto material = std::make_shared<Material>();
    material->mainTextureOffset = GetParam().preset;
    h.load("scroll", [&](Engine& e) {
        auto* fx = e.createObject("Surface")->addComponent<LevelSeparatorEffect>();
        fx->material = material;
        fx->speedModifier = GetParam().speed;
    });
    auto* fx = h.findComponent<LevelSeparatorEffect>();
    h.step();
    // Each frame shows the value as it stood before the step that follows the wait.
    for (int i = 0; i < 120; ++i) {
        // Read before the step, because the effect writes its offset first and advances the value
        // afterwards.
        float shown = fx->value;
        h.step();
        ASSERT_EQ(material->mainTextureOffset.x, 0.f);
        ASSERT_EQ(material->mainTextureOffset.y, shown);
    }
    // About 122 frames of scrolling; at speed 0.5 that is about 1.017. The tolerance of 0.05
    // seconds is three frames' worth, and the 1e-6 keeps it above zero for speed 0.
    EXPECT_NEAR(fx->value, GetParam().speed * 122.f / 60, std::abs(GetParam().speed) * 0.05 + 1e-6);
}

// At speed 0 the value never moves, yet the preset (3, 4) must still be overwritten. A negative
// speed scrolls backwards below zero, without wrapping.
INSTANTIATE_TEST_SUITE_P(Speeds, ScrollTest,
                         ::testing::Values(ScrollCase{0, {3, 4}}, ScrollCase{0.5f, {0, 0}},
                                           ScrollCase{-2, {1, 1}}));

}  // namespace
}  // namespace tvk
