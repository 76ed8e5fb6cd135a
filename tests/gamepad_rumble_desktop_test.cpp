// The desktop's vibration: a pulse rumbles every open game controller, through SDL, as hard
// and as long as asked. The controller here exists only in SDL and records what it is told.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/services/gamepad_rumble.h"

namespace tvk {
namespace {

struct Rumble {
    Uint16 low, high;
};

int recordRumble(void* userdata, Uint16 low, Uint16 high) {
    static_cast<std::vector<Rumble>*>(userdata)->push_back({low, high});
    return 0;
}

TEST(GamepadRumble, EveryOpenControllerRumblesAsHardAsAsked) {
    // Before SDL's controllers are started, a pulse is simply not felt.
    GamepadRumble rumble;
    rumble.pulse({40, 1.f});

    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    std::vector<Rumble> told;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.userdata = &told;
    desc.Rumble = recordRumble;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    // Not open yet (the window opens the controllers it finds): nothing to rumble.
    rumble.pulse({40, 1.f});
    EXPECT_TRUE(told.empty());

    SDL_GameController* pad = SDL_GameControllerOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    rumble.pulse({40, 1.f});
    rumble.pulse({12, 0.3f});
    rumble.pulse({12, 0.f});  // nothing to feel: not sent
    rumble.pulse({0, 1.f});
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].low, 0xffff);
    EXPECT_GT(told[0].high, 0);
    EXPECT_LT(told[0].high, told[0].low);
    EXPECT_NEAR(told[1].low, 0.3 * 0xffff, 2);
    EXPECT_LT(told[1].high, told[1].low);

    SDL_GameControllerClose(pad);
    SDL_JoystickDetachVirtual(index);
    SDL_Quit();
}

}  // namespace
}  // namespace tvk
