// What the player feels through the device's vibration, in the whole game scene on the
// headless harness with the bot playing: a light buzz on a button press, a short one on each
// ring smash and on death, and nothing at all with the vibration setting off.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "game/haptic_feedback.h"
#include "game/player_settings.h"
#include "game/tavrik_game_manager.h"
#include "scene/game_scene.h"
#include "support/harness.h"
#include "tools/autoplay_bot.h"

namespace tvk {
namespace {

enum class Felt { press, smash, death, other };

Felt kind(const HapticPulse& p) {
    auto is = [&p](const HapticPulse& k) {
        return p.milliseconds == k.milliseconds && p.strength == k.strength;
    };
    if (is(haptic_feedback::kPress)) return Felt::press;
    if (is(haptic_feedback::kSmash)) return Felt::smash;
    if (is(haptic_feedback::kDeath)) return Felt::death;
    return Felt::other;
}

// The bot plays from the menu until the device was asked for a smash (or for two minutes),
// then lets go and the ball falls; what the device was asked to do up to the game-over screen.
std::vector<Felt> feltInOneRun(bool vibration) {
    testing::Harness h(1);
    h.prefs().setInt("TUTORIALSHOWN", 1);
    player_settings::setVibration(h.prefs(), vibration);
    h.load(kGameSceneName, buildGameScene);
    h.step(2);
    AutoplayBot bot(h.engine(), h.pointer());
    auto smashes = [&h] {
        int n = 0;
        for (const HapticPulse& p : h.haptics().pulses())
            n += kind(p) == Felt::smash;
        return n;
    };
    int frames = 0;
    h.stepUntil([&] {
        bot.act();
        return smashes() >= 1 || ++frames > 60 * 120;
    });
    h.pointer().release();
    bool over = h.stepUntil(
        [] {
            TavrikGameManager* gm = TavrikGameManager::instance.get();
            return gm && gm->gameState == TavrikGameManager::GameState::gameover;
        },
        60 * 30);
    EXPECT_TRUE(over) << "the ball never fell";
    std::vector<Felt> felt;
    for (const HapticPulse& p : h.haptics().pulses())
        felt.push_back(kind(p));
    for (Felt f : felt)
        std::fprintf(stderr, "%d ", int(f));
    std::fprintf(stderr, "\nframes %llu time %f\n",
                 (unsigned long long)h.engine().time().frameCount, h.engine().time().time);
    return felt;
}

TEST(Haptics, APressASmashAndDeathAreFeltOnlyWithVibrationOn) {
    std::vector<Felt> felt = feltInOneRun(true);
    ASSERT_FALSE(felt.empty());
    EXPECT_EQ(felt.front(), Felt::press) << "Play was pressed first";
    int smashes = 0, deaths = 0, others = 0;
    size_t death = felt.size();
    for (size_t i = 0; i < felt.size(); ++i) {
        smashes += felt[i] == Felt::smash;
        others += felt[i] == Felt::other;
        if (felt[i] == Felt::death) {
            ++deaths;
            death = i;
        }
    }
    EXPECT_EQ(smashes, 1) << "the bot smashes a ring on this seed";
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(others, 0);
    for (size_t i = death + 1; i < felt.size(); ++i)
        EXPECT_NE(felt[i], Felt::smash) << "no smash after the ball died";

    EXPECT_TRUE(feltInOneRun(false).empty()) << "the vibration setting is off";
}

}  // namespace
}  // namespace tvk
