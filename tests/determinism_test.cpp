// A seeded game is the same game on every build: the bot plays a few minutes headless and
// the ball's every frame (place, turn, speed) is folded into a digest that the desktop's
// suites and the browser's (under node) must both give. A replay made on one verifies on
// the other only while this holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/engine/game_object.h"
#include "platform/physics/rigidbody.h"
#include "player/player_controller.h"
#include "scene/game_scene.h"
#include "support/harness.h"
#include "tools/autoplay_bot.h"

namespace tvk {
namespace {

struct Digest {
    uint64_t value = 14695981039346656037ull;
    void mix(uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            value ^= (word >> (8 * i)) & 0xFF;
            value *= 1099511628211ull;
        }
    }
    void mix(float f) {
        uint32_t b = 0;
        std::memcpy(&b, &f, sizeof b);
        mix(b);
    }
    void mix(Vec3 v) { mix(v.x), mix(v.y), mix(v.z); }
};

uint64_t playedDigest(uint64_t seed, int frames) {
    testing::Harness h(seed);
    h.load(kGameSceneName, buildGameScene);
    AutoplayBot bot(h.engine(), h.pointer());
    Digest d;
    for (int f = 0; f < frames; ++f) {
        bot.act();
        h.step();
        PlayerController* player = PlayerController::instance.get();
        if (!player) continue;
        d.mix(uint32_t(f));
        const GameObject& ball = player->gameObject();
        d.mix(ball.position());
        Quat q = ball.rotation();
        d.mix(Vec3{q.x, q.y, q.z}), d.mix(q.w);
        if (Rigidbody* body = player->body()) d.mix(body->velocity());
    }
    return d.value;
}

// When the simulation changes on purpose, both builds give the new value: put it here.
TEST(Determinism, TheBotsGameIsTheSameOnEveryBuild) {
    struct Case {
        uint64_t seed;
        uint64_t digest;
    };
    const Case cases[] = {{1, 0x0ac3b8b92a03e798ull}, {5, 0x92fe8f52c0c02743ull}};
    for (const Case& c : cases) {
        uint64_t got = playedDigest(c.seed, 60 * 240);
        EXPECT_EQ(got, c.digest) << std::hex << "seed " << c.seed << ": digest 0x" << got;
    }
}

}  // namespace
}  // namespace tvk
