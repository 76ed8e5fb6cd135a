#pragma once

namespace tvk {

class Engine;

// The feel of a smash and a death: the object with its component, and the flash and the
// dim, each a full-screen image on a canvas of its own, hidden until used; and the sounds'
// pitch that follows the chain and the swing; and the point pop-up moved over the ball.
// After the sounds manager and the screens are built.
void buildSmashFeel(Engine& engine);

}  // namespace tvk
