#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace tvk {

class Engine;
class GameObject;
class Collider;

// A piece of behaviour on a scene object. The engine calls the hooks below; a hook that
// is not overridden costs one empty virtual call.
class Component : public Object {
  public:
    Component() = default;
    // Copies the fields; the copy belongs to no object until the engine attaches it.
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // When created (the scene is loaded or the object is first activated).
    virtual void onCreate() {}
    // Once, before the first frame and physics callbacks.
    virtual void onStart() {}
    virtual void onFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Trigger reports, every physics step: when a contact begins, and while it lasts.
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}

    virtual std::unique_ptr<Component> clone() const = 0;
    // Points references into a copied subtree at the copy.
    virtual void remapRefs(const RefMap& /*map*/) {}

  private:
    friend class Engine;
    friend class GameObject;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableCalled_ = false;
    uint32_t liveIndex_ = 0;
};

// Gives a component its copy operation: `class Hook : public Behaviour<Hook> {...}`.
template <class Derived, class Base = Component>
class Behaviour : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace tvk
