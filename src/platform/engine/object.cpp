#include "platform/engine/object.h"

#include <vector>

namespace tvk {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Slot 0 is never handed out, so a zeroed reference is always empty.
struct HandleTable {
    std::vector<Slot> slots{1};
    std::vector<uint32_t> free;
};

HandleTable& table() {
    static HandleTable t;
    return t;
}

}  // namespace

Object::Object() {
    acquireSlot();
}

Object::Object(const Object&) {
    acquireSlot();
}

Object::~Object() {
    invalidateHandle();
}

void Object::acquireSlot() {
    HandleTable& t = table();
    if (!t.free.empty()) {
        slot_ = t.free.back();
        t.free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[slot_].object = this;
    generation_ = t.slots[slot_].generation;
}

void Object::invalidateHandle() {
    if (!alive_) return;
    alive_ = false;
    HandleTable& t = table();
    Slot& s = t.slots[slot_];
    s.object = nullptr;
    ++s.generation;
    t.free.push_back(slot_);
}

Object* Object::resolve(uint32_t slot, uint32_t generation) {
    HandleTable& t = table();
    if (slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

}  // namespace tvk
