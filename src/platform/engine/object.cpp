/*
 * Gives each object a slot in the shared handle table and takes the slot back when the object
 * dies, so references to it then read null.
 */
#include "platform/engine/object.h"

namespace tvk {

using object_detail::g_freeSlots;
using object_detail::g_slots;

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
    if (g_slots.empty()) g_slots.emplace_back();  // slot 0
    if (!g_freeSlots.empty()) {
        slot_ = g_freeSlots.back();
        g_freeSlots.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(g_slots.size());
        g_slots.emplace_back();
    }
    g_slots[slot_].object = this;
    generation_ = g_slots[slot_].generation;
}

void Object::invalidateHandle() {
    if (!alive_) return;
    alive_ = false;
    object_detail::Slot& s = g_slots[slot_];
    s.object = nullptr;
    // A reused slot must not revive old references: one holding slot 5, generation 1 fails once
    // the slot is at generation 2.
    ++s.generation;
    g_freeSlots.push_back(slot_);
}

}  // namespace tvk
