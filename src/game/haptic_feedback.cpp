/*
 * Sends a pulse to the haptics service, or does nothing when the service or preferences are absent
 * or vibration is off.
 */
#include "game/haptic_feedback.h"

#include "game/player_settings.h"
#include "platform/engine/engine.h"

namespace tvk::haptic_feedback {

void feel(Engine& engine, const HapticPulse& pulse) {
    const Services& services = engine.services();
    Haptics* haptics = services.find<Haptics>();
    if (!haptics || !services.prefs || !player_settings::vibration(*services.prefs)) return;
    haptics->pulse(pulse);
}

}  // namespace tvk::haptic_feedback
