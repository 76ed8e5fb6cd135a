#pragma once

#include "platform/engine/component.h"

namespace tvk {

class ParticleEmitter;

// Counts the chain of ring smashes; the chain raises the points and feeds the fire trail.
class PlayerEmpower : public Behaviour<PlayerEmpower> {
  public:
    static Ref<PlayerEmpower> instance;

    Ref<ParticleEmitter> firePlayerParticle;

    void onCreate() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    void IncreaseEmpower();
    void ResetEmpower();
    int value() const { return empowerValue; }

  private:
    int empowerValue = 0;
    int maxEmpowerValue = 3;
};

}  // namespace tvk
