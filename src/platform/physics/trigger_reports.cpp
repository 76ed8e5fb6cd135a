#include "platform/physics/trigger_reports.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "platform/physics/world_support.h"

namespace tvk {

using physics_detail::colliderOf;

namespace {

uint64_t keyOf(const Collider& c) {
    return (uint64_t(c.handleSlot()) << 32) | c.handleGeneration();
}

bool keyLess(uint64_t a1, uint64_t b1, uint64_t a2, uint64_t b2) {
    return a1 != a2 ? a1 < a2 : b1 < b2;
}

}  // namespace

// Gathers the non-dynamic fixtures that overlap one non-dynamic trigger.
class OverlapQuery final : public b2QueryCallback {
  public:
    OverlapQuery(TriggerReports& out, b2Fixture& self) : out_(out), self_(self) {}

    bool ReportFixture(b2Fixture* f) override {
        const b2Body* body = f->GetBody();
        // Pairs with a dynamic body are Box2D's own contacts. The static world is one body,
        // whose shapes do meet each other; a kinematic body's shapes do not.
        if (f == &self_ || body->GetType() == b2_dynamicBody) return true;
        if (body == self_.GetBody() && body->GetType() != b2_staticBody) return true;
        Collider* a = colliderOf(&self_);
        Collider* b = colliderOf(f);
        if (!a || !b || !layersMeet(a->link_, b->link_)) return true;
        if (b2TestOverlap(self_.GetShape(), 0, f->GetShape(), 0, self_.GetBody()->GetTransform(),
                          body->GetTransform()))
            out_.add(a, b);
        return true;
    }

  private:
    TriggerReports& out_;
    b2Fixture& self_;
};

void TriggerReports::add(Collider* a, Collider* b) {
    uint64_t ka = keyOf(*a), kb = keyOf(*b);
    if (ka == kb) return;
    if (kb < ka) {
        std::swap(a, b);
        std::swap(ka, kb);
    }
    current_.push_back({ka, kb, a, b, false});
}

void TriggerReports::collect(b2World& world, const std::vector<Collider*>& sensors,
                             uint32_t nonDynamicLayers) {
    current_.clear();

    // Contacts with a dynamic body. Box2D judged them at the start of the step; they are
    // tested again here so that every pair is judged where the bodies now are.
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        if (!fa->IsSensor() && !fb->IsSensor()) continue;
        Collider* a = colliderOf(fa);
        Collider* b = colliderOf(fb);
        if (!a || !b || !layersMeet(a->link_, b->link_)) continue;
        if (b2TestOverlap(fa->GetShape(), c->GetChildIndexA(), fb->GetShape(), c->GetChildIndexB(),
                          fa->GetBody()->GetTransform(), fb->GetBody()->GetTransform()))
            add(a, b);
    }

    // Pairs of two non-dynamic colliders, which Box2D never makes. A trigger whose layer
    // meets no layer that non-dynamic colliders are on has nothing to look for.
    for (Collider* c : sensors) {
        b2Fixture* f = c->link_.fixture;
        if (!f || !f->IsSensor() || f->GetBody()->GetType() == b2_dynamicBody) continue;
        if ((c->link_.mask & nonDynamicLayers) == 0) continue;
        OverlapQuery query(*this, *f);
        world.QueryAABB(&query, f->GetAABB(0));
    }

    // Two non-dynamic triggers find each other twice.
    std::sort(current_.begin(), current_.end(),
              [](const Pair& x, const Pair& y) { return keyLess(x.keyA, x.keyB, y.keyA, y.keyB); });
    current_.erase(std::unique(current_.begin(), current_.end(),
                               [](const Pair& x, const Pair& y) {
                                   return x.keyA == y.keyA && x.keyB == y.keyB;
                               }),
                   current_.end());
    for (Pair& p : current_) {
        p.entered = !std::binary_search(
            previous_.begin(), previous_.end(), p,
            [](const Pair& x, const Pair& y) { return keyLess(x.keyA, x.keyB, y.keyA, y.keyB); });
    }
    previous_ = current_;
}

void TriggerReports::deliver() {
    // Reports run game code, which may drop pairs from `previous_` but never touches
    // `current_`: the list delivered is fixed before the first report.
    for (const Pair& p : current_) {
        if (!p.entered) continue;
        report(Report::Enter, p.a, p.b);
        report(Report::Enter, p.b, p.a);
    }
    for (const Pair& p : current_) {
        report(Report::Stay, p.a, p.b);
        report(Report::Stay, p.b, p.a);
    }
    current_.clear();
}

void TriggerReports::report(Report kind, const Ref<Collider>& self, const Ref<Collider>& other) {
    auto live = [&] {
        Collider* s = self.get();
        Collider* o = other.get();
        return s && o && s->inWorld() && o->inWorld() && s->gameObject().activeInHierarchy();
    };
    if (!live()) return;
    // A report may add components to the object; those wait for the next step. Those that
    // do not hear reports are left out.
    receivers_.clear();
    for (const auto& c : self->gameObject().components()) {
        if (c->alive() && (c->hookMask() & Component::kTriggerHook))
            receivers_.emplace_back(c.get());
    }
    for (const Ref<Component>& r : receivers_) {
        Component* c = r.get();
        if (!c) continue;
        // An earlier receiver may have destroyed, disabled or moved out either side.
        if (!live()) return;
        if (kind == Report::Enter) {
            c->onTriggerEnter(*other);
        } else {
            c->onTriggerStay(*other);
        }
    }
}

void TriggerReports::forget(const Collider& collider) {
    uint64_t k = keyOf(collider);
    std::erase_if(previous_, [k](const Pair& p) { return p.keyA == k || p.keyB == k; });
}

}  // namespace tvk
