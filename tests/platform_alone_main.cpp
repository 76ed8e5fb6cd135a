// Links every object of the runtime's library with nothing of the game's: a runtime file
// that reaches for a game symbol fails to link here.
#include "platform/engine/engine.h"

int main() {
    tvk::Engine engine;
    return engine.createObject("Probe") ? 0 : 1;
}
