#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>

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

    // Which per-frame, per-step and trigger hooks the class overrides; the engine calls only
    // those.
    enum CallbackBits : uint8_t { kFrameHook = 1, kPhysicsHook = 2, kTriggerHook = 4 };
    virtual uint8_t hookMask() const { return kFrameHook | kPhysicsHook | kTriggerHook; }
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

    // The transform of the object (or an ancestor) or its layer changed, for components the
    // object was asked to tell (`GameObject::watch`).
    virtual void onObjectChanged() {}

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
    uint32_t frameIndex_ = 0;
    uint32_t physicsIndex_ = 0;
    uint8_t hooks_ = 0;
};

namespace component_detail {
// The concrete classes found not to be a T, per thread: a cast that fails walks every base of
// the class and compares their names, and an object's components are asked again and again.
template <class T>
struct CastMisses {
    static constexpr int kSize = 16;
    const std::type_info* types[kSize] = {};
    int count = 0;
};
template <class T>
inline thread_local CastMisses<T> castMisses;
}  // namespace component_detail

// `dynamic_cast<T*>(c)`, answered at once for a class already found not to be a T.
template <class T>
T* componentCast(Component* c) {
    if (!c) return nullptr;
    const std::type_info* type = &typeid(*c);
    auto& misses = component_detail::castMisses<T>;
    for (int i = 0; i < misses.count; ++i) {
        if (misses.types[i] == type) return nullptr;
    }
    T* t = dynamic_cast<T*>(c);
    if (!t && misses.count < misses.kSize) misses.types[misses.count++] = type;
    return t;
}

// Gives a component its copy operation: `class Spinner : public Behaviour<Spinner> {...}`.
template <class Derived, class Base = Component>
class Behaviour : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    // A hook that no class between Component and Derived declares still has Component's
    // type, which tells at compile time whether calling it could do anything.
    uint8_t hookMask() const override {
        constexpr bool frame = !std::is_same_v<decltype(&Derived::onFrame), void (Component::*)()>;
        constexpr bool physics =
            !std::is_same_v<decltype(&Derived::onPhysicsStep), void (Component::*)()>;
        using TriggerHook = void (Component::*)(Collider&);
        constexpr bool trigger = !std::is_same_v<decltype(&Derived::onTriggerEnter), TriggerHook> ||
                                 !std::is_same_v<decltype(&Derived::onTriggerStay), TriggerHook>;
        return (frame ? Component::kFrameHook : 0) | (physics ? Component::kPhysicsHook : 0) |
               (trigger ? Component::kTriggerHook : 0);
    }
};

}  // namespace tvk
