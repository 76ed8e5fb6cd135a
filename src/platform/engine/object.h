#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace tvk {

class Object;

namespace object_detail {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// The process-wide handle table. Slot 0 is never handed out, so a zeroed reference is
// always empty. Empty until the first object is made, so it needs no start-up code where
// the standard library's vector can be made at compile time (the browser's cannot yet; no
// object is made before `main` there either).
#if defined(__cpp_lib_constexpr_vector) && __cpp_lib_constexpr_vector >= 201907L
inline constinit std::vector<Slot> g_slots;
inline constinit std::vector<uint32_t> g_freeSlots;
#else
inline std::vector<Slot> g_slots;
inline std::vector<uint32_t> g_freeSlots;
#endif
}  // namespace object_detail

// Base of everything a reference can point at. Each object owns a slot in a
// process-wide handle table; a reference keeps (slot, generation) and reads empty
// as soon as the object is destroyed, even before its memory is released.
class Object {
  public:
    Object();
    // A copy is a new object with a handle of its own.
    Object(const Object&);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint32_t handleSlot() const { return slot_; }
    uint32_t handleGeneration() const { return generation_; }
    bool alive() const { return alive_; }

    // Looks a handle up; null once its object is gone. Every reference read comes here.
    static Object* resolve(uint32_t slot, uint32_t generation) {
        const auto& slots = object_detail::g_slots;
        if (slot >= slots.size()) return nullptr;
        const object_detail::Slot& s = slots[slot];
        return s.generation == generation ? s.object : nullptr;
    }

  protected:
    // Makes every reference to this object read empty from now on.
    void invalidateHandle();

  private:
    void acquireSlot();

    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    bool alive_ = true;
};

// Maps the objects of a copied subtree to their copies.
class RefMap {
  public:
    void add(const Object* from, Object* to) { map_[from] = to; }
    Object* find(const Object* from) const {
        auto it = map_.find(from);
        return it == map_.end() ? nullptr : it->second;
    }

  private:
    std::unordered_map<const Object*, Object*> map_;
};

// A checked reference. Reads as null once the target has been destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { reset(other.get()); }

    Ref& operator=(T* target) {
        reset(target);
        return *this;
    }

    T* get() const {
        if (slot_ == 0) return nullptr;
        return static_cast<T*>(Object::resolve(slot_, generation_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }

    // After a copy: a reference into the copied subtree now points into the copy.
    void remap(const RefMap& map) {
        if (T* t = get()) {
            if (Object* to = map.find(t)) reset(static_cast<T*>(to));
        }
    }

  private:
    void reset(T* target) {
        if (target && target->alive()) {
            slot_ = target->handleSlot();
            generation_ = target->handleGeneration();
        } else {
            slot_ = 0;
            generation_ = 0;
        }
    }

    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace tvk
