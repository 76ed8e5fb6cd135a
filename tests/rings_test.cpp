/*
 * Follows rings through their life in a small hand-built scene: hung by the spawner, judged when
 * something enters them, tilted or set swinging by the run distance, broken into shards and
 * painted with the chosen design. The fixture builds one ring template, and the tests work on
 * copies that the spawner makes of it. Random values are queued just before the call or frame that
 * draws them, so the order of the pushes has to match the order of the draws. Entries are reported
 * by calling the score's trigger handler directly, and durations are measured on the engine's game
 * time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/sounds_manager.h"
#include "game/game_events_collection.h"
#include "game/score_handler.h"
#include "platform/audio/audio.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/renderers.h"
#include "player/player_controller.h"
#include "player/player_empower.h"
#include "shop/shop_handler.h"
#include "shop/shop_item.h"
#include "support/harness.h"
#include "support/stand_ins.h"
#include "world/circles_spawner.h"
#include "world/ring_effect.h"
#include "world/ring_score.h"
#include "world/ring_shard_effect.h"
#include "world/self_destroy.h"

namespace tvk {
namespace {

const char* const kSounds[] = {"button", "gameover", "collect", "levelpass", "smash", "swoosh"};

// Angles as read back lie in [0, 360); compare them around 0.
float signedAngle(float degrees) {
    // Maps [180, 360) to [-180, 0), so a tilt of -25 that reads back as 335 compares as -25 again.
    return degrees >= 180 ? degrees - 360 : degrees;
}

// A ring scene without the strip: the ball, the hub with the score, the sounds and a ring
// template whose smash effect holds a darkening shard.
class RingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.load("rings", [](Engine& e) {
            GameObject* player = e.createObject("Player");
            player->setTag("Player");
            player->addComponent<PlayerController>();
            player->addComponent<PlayerEmpower>();
            player->addComponent<SphereCollider>();

            GameObject* hub = e.createObject("Hub");
            hub->addComponent<GameEventsCollection>();
            hub->addComponent<ScoreHandler>();

            testing::addSoundsManager(e, kSounds, 100);  // long enough to stay countable

            // A template to copy from; the part references set below must lead to each copy's own
            // children once it is spawned.
            GameObject* ring = e.createTemplate("Ring");
            // The non-zero y and z angles let the tilt test see that a tilt about x leaves the
            // other two axes alone.
            ring->setEulerAngles({0, 30, 10});
            auto* score = ring->addComponent<RingScore>();
            ring->addComponent<RingEffect>();
            score->internalRing = e.createObject("InternalRing", ring);
            GameObject* outer = e.createObject("ExternalRing", ring);
            score->externalRing = outer;
            score->externalRingSprite = outer->addComponent<SpriteRenderer>();
            GameObject* burst = e.createObject("InternalParticle", ring);
            // Both particle objects start inactive, so a test can tell from their state which of
            // them an entry has set off.
            burst->setActive(false);
            score->internalParticle = burst;
            GameObject* shard = e.createObject("Shard", burst);
            shard->addComponent<SpriteRenderer>();
            shard->addComponent<RingShardEffect>();
            // One second of life for the shard, which sits inside the inactive burst; the shard
            // test measures that second from the smash that activates the burst.
            shard->addComponent<SelfDestroy>()->destructionTime = 1;
            GameObject* sparkle = e.createObject("ExternalParticle", ring);
            sparkle->setActive(false);
            score->externalParticle = sparkle;

            e.createObject("Circles")->addComponent<CirclesSpawner>()->circleBase = ring;
            e.createObject("Rock")->addComponent<BoxCollider>();
        });
        // One frame, so the components are up before a test uses their instances.
        h.step();
    }

    // A ring whose centre is exactly at `centre`: the lift is scripted.
    GameObject* hang(Vec3 centre) {
        // The spawner adds a drawn lift to the height it is given. With the lift fixed at 7 and 7
        // taken off beforehand, a centre at y = 10 is asked for at 3 and ends at 10.
        h.random().pushFloat(7);
        return CirclesSpawner::instance->SpawnCircle(centre - Vec3{0, 7, 0});
    }
    GameObject& player() { return PlayerController::instance->gameObject(); }
    Collider& ball() { return *player().getComponent<Collider>(); }
    Collider& rock() { return *h.find("Rock")->getComponent<Collider>(); }
    int points() { return ScoreHandler::instance->specialPoints; }
    // The length of the running chain: a smash adds a link, while an outer hit or a miss sets it
    // back to 0.
    int chain() { return PlayerEmpower::instance->value(); }
    int plays(const char* sound) { return testing::soundsPlaying(h, sound); }

    testing::Harness h;
};

TEST_F(RingsTest, SpawnCircleHangsAFreshCopyAtTheTopLevelWithItsOwnParts) {
    // The lift drawn for this ring: asked for at y = 2, it hangs at 2 + 8 = 10.
    h.random().pushFloat(8);
    GameObject* ring = CirclesSpawner::instance->SpawnCircle({40, 2, 1});
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->parent(), nullptr);
    EXPECT_EQ(ring->position(), (Vec3{40, 10, 1}));
    EXPECT_EQ(ring->rotation(), h.engine().findAll("Ring").front()->rotation());
    auto* score = ring->getComponent<RingScore>();
    // Had a reference kept pointing into the template, judging this ring would switch the
    // template's parts on and off, and later copies would start out changed.
    EXPECT_EQ(score->internalRing.get(), ring->findChild("InternalRing"));
    EXPECT_EQ(score->externalRing.get(), ring->findChild("ExternalRing"));
    EXPECT_EQ(score->internalParticle.get(), ring->findChild("InternalParticle"));
    EXPECT_EQ(score->externalParticle.get(), ring->findChild("ExternalParticle"));
    EXPECT_EQ(score->externalRingSprite.get(),
              ring->findChild("ExternalRing")->getComponent<SpriteRenderer>());
}

// The three results by distance from the centre: through the inner ring, through the outer one, or
// past both.
enum class Outcome { smash, outer, miss };

struct PassCase {
    float distance;
    Outcome outcome;
};

class RingPassTest : public RingsTest, public ::testing::WithParamInterface<PassCase> {};

// The ball sits exactly `distance` from the centre, along z, so the distance is exact.
TEST_P(RingPassTest, DistanceToTheCentreDecidesTheOutcome) {
    GameObject* ring = hang({40, 10, 0});
    auto* score = ring->getComponent<RingScore>();
    // Starting from a chain of 1 tells the results apart: a smash makes it 2, the others drop it
    // to 0. The points are read only after this, so that the difference covers just the entry.
    PlayerEmpower::instance->IncreaseEmpower();  // a chain of 1 is running
    int before = points();
    player().setPosition({40, 10, GetParam().distance});

    score->onTriggerEnter(ball());

    Outcome o = GetParam().outcome;
    EXPECT_TRUE(score->destroyed);
    // The smash's points are the chain's: 3 for its second link, none of the ring's own.
    EXPECT_EQ(points() - before, o == Outcome::smash ? 3 : o == Outcome::outer ? 1 : 0);
    EXPECT_EQ(chain(), o == Outcome::smash ? 2 : 0);
    // The ring part that was hit gives way to its own particles. A miss leaves both ring parts
    // visible and both particle objects inactive.
    EXPECT_EQ(score->internalRing->activeSelf(), o != Outcome::smash);
    EXPECT_EQ(score->internalParticle->activeSelf(), o == Outcome::smash);
    EXPECT_EQ(score->externalRing->activeSelf(), o != Outcome::outer);
    EXPECT_EQ(score->externalParticle->activeSelf(), o == Outcome::outer);
    EXPECT_EQ(plays("smash"), o == Outcome::smash ? 1 : 0);
    EXPECT_EQ(plays("collect"), o == Outcome::outer ? 1 : 0);
}

// The values sit on either side of the two limits: 0.69 still smashes while 0.7 already counts as
// outer, and 1.99 is still outer while 2.0 is a miss.
INSTANTIATE_TEST_SUITE_P(
    Distances, RingPassTest,
    ::testing::Values(PassCase{0, Outcome::smash}, PassCase{0.69f, Outcome::smash},
                      PassCase{0.7f, Outcome::outer}, PassCase{1.99f, Outcome::outer},
                      PassCase{2.0f, Outcome::miss}, PassCase{30, Outcome::miss}));

TEST_F(RingsTest, ARingIsJudgedOnceAndGoesFiveSecondsAfterTheFirstEntry) {
    GameObject* made = hang({40, 10, 0});
    // The Ref turns empty when the ring is destroyed, which is how the end of the test notices it.
    // The raw pointers must not be used after that.
    Ref<GameObject> ring = made;
    auto* score = made->getComponent<RingScore>();
    PlayerEmpower::instance->IncreaseEmpower();
    int before = points();

    // Something else enters first, with the ball far away: a miss that ends the chain...
    player().setPosition({20, 10, 0});
    // The distance is taken from the ball and not from the object that entered: the rock triggers
    // the entry, but the ball is 20 units off, so it counts as a miss.
    score->onTriggerEnter(rock());
    EXPECT_EQ(chain(), 0);
    double first = h.engine().time().time;

    // ...and the ball's own pass through the centre later counts for nothing.
    h.step(120);
    player().setPosition({40, 10, 0});
    score->onTriggerEnter(ball());
    EXPECT_EQ(chain(), 0);
    EXPECT_EQ(points(), before);
    EXPECT_TRUE(score->internalRing->activeSelf());
    EXPECT_EQ(plays("smash"), 0);

    // The five seconds run from the first entry. Had the second one restarted them, the ring would
    // go about two seconds later than the check below allows.
    ASSERT_TRUE(h.stepUntil([&] { return !ring; }, 600));
    EXPECT_NEAR(h.engine().time().time - first, 5, 1.5 / 60);
}

// `playerX` sets the run distance, `variant` is the value the ring will draw, and `kind` is the
// movement expected of it.
struct VariantCase {
    float playerX;
    int variant;
    enum Kind { plain, tilted, vertical, horizontal } kind;
};

class RingVariantTest : public RingsTest, public ::testing::WithParamInterface<VariantCase> {};

// The run distance is x / 6; a variant needs at least its threshold when the ring starts.
TEST_P(RingVariantTest, VariantAppliesOnlyFromItsRunDistanceOn) {
    player().setPosition({GetParam().playerX, 0, 0});
    GameObject* ring = hang({40, 10, 0});
    Vec3 start = ring->position();
    Vec3 angles = ring->eulerAngles();
    // The draws are counted before the values are queued, so the plain case can show that exactly
    // one was taken.
    int draws = h.random().intDraws();
    // The variant is drawn first and the tilt second, so they are queued in that order.
    h.random().pushInt(GetParam().variant);
    h.random().pushInt(0);  // the tilt, if one is drawn: -25
    h.step(30);

    // The drawn variant is recorded even when the run is too short for it to have an effect.
    EXPECT_EQ(ring->getComponent<RingEffect>()->current, GetParam().variant);
    Vec3 now = ring->position();
    switch (GetParam().kind) {
        case VariantCase::plain:
            EXPECT_EQ(now, start);
            EXPECT_EQ(ring->eulerAngles(), angles);
            // Below the threshold the tilt is not even drawn.
            EXPECT_EQ(h.random().intDraws(), draws + 1);
            break;
        case VariantCase::tilted:
            EXPECT_EQ(now, start);
            EXPECT_NEAR(signedAngle(ring->eulerAngles().x), -25, 1e-3);
            break;
        case VariantCase::vertical:
            // Exact comparison on purpose: a swinging ring must not drift at all on the axis it
            // does not move along.
            EXPECT_EQ(now.x, start.x);
            EXPECT_NE(now.y, start.y);
            break;
        case VariantCase::horizontal:
            EXPECT_NE(now.x, start.x);
            EXPECT_EQ(now.y, start.y);
            break;
    }
}

// The x values are six times the run distance: 239.4 gives 39.9 and 240 gives 40, and likewise 80
// for variant 2 and 120 for variant 3. Variant 0 stays plain even at a distance of 1000.
INSTANTIATE_TEST_SUITE_P(Thresholds, RingVariantTest,
                         ::testing::Values(VariantCase{239.4f, 1, VariantCase::plain},  // 39.9
                                           VariantCase{240, 1, VariantCase::tilted},    // 40
                                           VariantCase{479.4f, 2, VariantCase::plain},
                                           VariantCase{480, 2, VariantCase::vertical},
                                           VariantCase{719.4f, 3, VariantCase::plain},
                                           VariantCase{720, 3, VariantCase::horizontal},
                                           VariantCase{6000, 0, VariantCase::plain}));

TEST_F(RingsTest, TiltIsOneOfElevenAnglesAndKeepsTheOtherAxes) {
    // A run distance of 1000 is past all the thresholds, so the tilt is always applied.
    player().setPosition({6000, 0, 0});
    for (int k = 0; k <= 10; ++k) {
        GameObject* ring = hang({40, 10, 0});
        h.random().pushInt(1);
        h.random().pushInt(k);
        h.step();
        Vec3 e = ring->eulerAngles();
        // The index steps by 5 degrees from -25: 0 gives -25, 5 gives 0 and 10 gives 25.
        EXPECT_NEAR(signedAngle(e.x), -25 + 5 * k, 1e-3) << k;
        EXPECT_NEAR(e.y, 30, 1e-3) << k;
        EXPECT_NEAR(e.z, 10, 1e-3) << k;
    }
    // Unscripted, the tilt index covers 0 to 10 and nothing else.
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        GameObject* ring = hang({40, 10, 0});
        // Only the variant is queued here, so the tilt index comes from the generator itself.
        h.random().pushInt(1);
        h.step();
        // Rounded to whole degrees, because angles read back from a rotation carry small errors
        // that would spoil the set.
        seen.insert(int(std::lround(signedAngle(ring->eulerAngles().x))));
        h.engine().destroy(ring);
    }
    EXPECT_EQ(seen, (std::set<int>{-25, -20, -15, -10, -5, 0, 5, 10, 15, 20, 25}));
}

// Legs of 1.5 s between the two end points, 3 units either side, each ending exactly there.
TEST_F(RingsTest, OscillationSwingsBetweenItsEndPointsAndEndsEachLegOnThem) {
    struct Case {
        int variant;
        Vec3 mod;
    };
    // Variant 2 swings along y and variant 3 along x; the same checks serve both through `mod`.
    for (Case c : {Case{2, {0, 1, 0}}, Case{3, {1, 0, 0}}}) {
        player().setPosition({6000, 0, 0});
        GameObject* ring = hang({40, 10, 0});
        Vec3 start = ring->position();
        Vec3 target1 = start + c.mod * 3.f;
        Vec3 target2 = start - c.mod * 3.f;
        h.random().pushInt(c.variant);
        h.step();
        // The swing does not begin at the hanging point: after the first frame the ring is already
        // near the lower or left end, and its first leg goes from there to `target1`.
        EXPECT_LT(distance(ring->position(), target2), 0.1f);

        std::vector<int> atTarget1, atTarget2;
        // 800 frames hold more than four full swings of about 181 frames, enough to reach each end
        // at least three times.
        for (int frame = 1; frame <= 800; ++frame) {
            h.step();
            Vec3 p = ring->position();
            ASSERT_LE(distance(p, start), 3.f + 1e-4f);
            // Only along its direction: the other two coordinates stay exactly put.
            ASSERT_EQ(p.z, start.z);
            ASSERT_EQ(c.mod.x == 0 ? p.x : p.y, c.mod.x == 0 ? start.x : start.y);
            // An exact match is meant: a leg has to finish on its end point, not merely near it,
            // or small errors would add up from swing to swing.
            if (p == target1) atTarget1.push_back(frame);
            if (p == target2) atTarget2.push_back(frame);
        }
        ASSERT_GE(atTarget1.size(), 3u);
        ASSERT_GE(atTarget2.size(), 3u);
        // Two legs of 1.5 s are 180 frames at 60 a second; 181 with a tolerance of 2 leaves room
        // for legs that end on the first frame after their time.
        for (size_t i = 1; i < atTarget1.size(); ++i)
            EXPECT_NEAR(atTarget1[i] - atTarget1[i - 1], 181, 2);
        // The two ends alternate, half a cycle apart.
        EXPECT_NEAR(atTarget2[0] - atTarget1[0], 90.5, 2);
        h.engine().destroy(ring);
    }
}

TEST_F(RingsTest, SmashShardsDarkenToBlackIn045SecondsAndGoByGameTime) {
    GameObject* ring = hang({40, 10, 0});
    player().setPosition({40, 10, 0});
    ring->getComponent<RingScore>()->onTriggerEnter(ball());
    // A Ref, so that it reads as empty once the shard has destroyed itself.
    Ref<GameObject> shard = ring->findChild("Shard");
    ASSERT_TRUE(shard);
    SpriteRenderer* sprite = shard->getComponent<SpriteRenderer>();

    double started = h.engine().time().time;
    float last = 1;
    double black = -1;
    // Gives up after a second of game time; `black` then stays -1 and fails the check after the
    // loop instead of hanging the test.
    while (black < 0 && h.engine().time().time - started < 1) {
        h.step();
        Rgba c = sprite->color;
        ASSERT_EQ(c.a, 1.f);
        ASSERT_EQ(c.r, c.g);
        // The shard may only get darker or stay as it is from one frame to the next, at full
        // opacity throughout.
        ASSERT_LE(c.r, last);
        last = c.r;
        if (c == Rgba{0, 0, 0, 1}) black = h.engine().time().time - started;
    }
    EXPECT_NEAR(black, 0.45, 2.5 / 60);

    h.engine().setTimeScale(0);
    // 120 frames at scale 0 would be well past the shard's one second if it counted real time or
    // frames.
    h.step(120);
    EXPECT_TRUE(shard) << "a paused game keeps its effects";
    h.engine().setTimeScale(1);
    ASSERT_TRUE(h.stepUntil([&] { return !shard; }, 120));
    // `started` lies before the pause, yet the total is still one second, because the halted
    // frames add no game time.
    EXPECT_NEAR(h.engine().time().time - started, 1, 2.5 / 60);
}

TEST_F(RingsTest, OuterRingWearsTheChosenDesignEveryFrame) {
    GameObject* ring = hang({40, 10, 0});
    auto* outer = ring->findChild("ExternalRing")->getComponent<SpriteRenderer>();
    h.step();
    EXPECT_EQ(outer->sprite, nullptr) << "without a shop the template's picture stays";

    Engine& e = h.engine();
    auto* shop = e.createObject("ShopHandler")->addComponent<ShopHandler>();
    auto design = [&](const char* name) {
        GameObject* o = e.createObject(name);
        auto* picture = o->addComponent<SpriteRenderer>();
        // The sprites are empty but are separate objects, and the checks below compare pointers,
        // so the two designs can be told apart without any picture data.
        picture->sprite = std::make_shared<Sprite>();
        return o->addComponent<ShopItem>();
    };
    ShopItem* plain = design("Plain");
    ShopItem* stripes = design("Stripes");
    // Gives the new shop and its items a frame before one of them is chosen.
    h.step();
    shop->SetShopItemToUse(*plain);
    h.step();
    EXPECT_EQ(outer->sprite, plain->sprite->sprite);
    // The ring is already hanging and wearing the first design, so this shows that the choice is
    // looked up again later and not only when the ring is made.
    shop->SetShopItemToUse(*stripes);
    h.step();
    EXPECT_EQ(outer->sprite, stripes->sprite->sprite) << "a new choice shows on the next frame";
}

}  // namespace
}  // namespace tvk
