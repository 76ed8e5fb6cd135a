#pragma once

#include <array>

namespace tvk {

// Directions a keyboard's arrows, a gamepad's D-pad or its stick move the focus.
enum class FocusMove { Up, Down, Left, Right };

// What a keyboard or gamepad asked of the screens since the last poll, beside the pointer.
struct NavigationInput {
    std::array<FocusMove, 8> moves{};  // in the order they came; extra ones are dropped
    int moveCount = 0;
    bool activate = false;  // Enter, or a gamepad's A while a focus is shown
    bool back = false;      // a gamepad's Back (Escape comes as the window's own event)
    bool start = false;     // a gamepad's Start: pause and resume
    bool used = false;      // any key or button of these came: show the focus

    void addMove(FocusMove m) {
        used = true;
        if (moveCount < int(moves.size())) moves[size_t(moveCount++)] = m;
    }
};

}  // namespace tvk
