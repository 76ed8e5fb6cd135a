/*
 * Keeps a scene object's transform, active state, parent links and components consistent.
 * Transform setters write only local values, then stamp the whole subtree, which drops its cached
 * world values and tells watchers. World reads fill those caches again on demand, going up through
 * the parents. Active state flows down the tree instead, and the engine hears of each object whose
 * effective state flips.
 */
#include "platform/engine/game_object.h"

#include <algorithm>

#include "platform/engine/engine.h"

namespace tvk {
namespace {
uint64_t g_transformStamp = 0;
uint64_t g_hierarchyStamp = 0;
}  // namespace

uint64_t GameObject::hierarchyStamp() {
    return g_hierarchyStamp;
}

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
    if (layer_ == layer) return;
    layer_ = layer;
    notifyWatchers();
}

void GameObject::watch(Component& c) {
    if (std::find(watchers_.begin(), watchers_.end(), &c) == watchers_.end())
        watchers_.push_back(&c);
}

void GameObject::unwatch(Component& c) {
    std::erase(watchers_, &c);
}

void GameObject::notifyWatchers() {
    // Walks the live list, so `onObjectChanged` must not watch or unwatch on this same object.
    for (Component* c : watchers_)
        c->onObjectChanged();
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (engine_->tracing()) {
        Vec3 p = position();
        engine_->trace("active", {{"object", name_}, {"active", active}, {"pos", {p.x, p.y, p.z}}});
    }
    refreshActive();
}

void GameObject::refreshActive() {
    bool now = alive() && activeSelf_ && !template_ && (!parent_ || parent_->activeInHierarchy_);
    // Descendants depend on this object only through this flag, so if it holds, the walk can stop
    // here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    engine_->onActiveChanged(*this);
    // Children may be added or removed by callbacks; walk a snapshot.
    std::vector<GameObject*> kids = children_;
    for (GameObject* child : kids) {
        // A callback may have destroyed the child or moved it; a moved one was already refreshed
        // by `setParent`.
        if (child->alive() && child->parent_ == this) child->refreshActive();
    }
}

void GameObject::markTransformChanged() {
    stampSubtree(++g_transformStamp);
}

void GameObject::stampSubtree(uint64_t stamp) {
    version_ = stamp;
    // Cleared before the watchers run, and parents before children, so a watcher reading its own
    // object's world position gets the new one.
    known_ = 0;
    notifyWatchers();
    for (GameObject* child : children_)
        child->stampSubtree(stamp);
}

void GameObject::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markTransformChanged();
}

void GameObject::setLocalRotation(Quat q) {
    localRotation_ = q;
    markTransformChanged();
}

void GameObject::setLocalScale(Vec3 s) {
    localScale_ = s;
    markTransformChanged();
}

Vec3 GameObject::workOutPosition() const {
    // With an unrotated parent at x = 10 and scale 2, local x = 1 gives 10 + 1 * 2 = 12.
    worldPosition_ = parent_->position() +
                     parent_->rotation().rotate(localPosition_.scaled(parent_->lossyScale()));
    known_ |= kPositionKnown;
    return worldPosition_;
}

Vec3 GameObject::drawnPosition() const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (o->hasDrawOffset_) return position() + o->drawOffset_;
    }
    return position();
}

Quat GameObject::workOutRotation() const {
    worldRotation_ = parent_->rotation() * localRotation_;
    known_ |= kRotationKnown;
    return worldRotation_;
}

Vec3 GameObject::workOutScale() const {
    worldScale_ = parent_->lossyScale().scaled(localScale_);
    known_ |= kScaleKnown;
    return worldScale_;
}

void GameObject::setPosition(Vec3 p) {
    if (!parent_) {
        setLocalPosition(p);
        return;
    }
    // Undoes `workOutPosition` in reverse order: subtract, unrotate, unscale. In the same example
    // world x = 12 gives 2, then local 1. The conjugate is the inverse only for a unit quaternion.
    Vec3 local = parent_->rotation().conjugate().rotate(p - parent_->position());
    Vec3 s = parent_->lossyScale();
    // An axis the parent scales to zero has no inverse; local 0 keeps infinities out of the
    // transform.
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.f : a / b; };
    setLocalPosition({safeDiv(local.x, s.x), safeDiv(local.y, s.y), safeDiv(local.z, s.z)});
}

void GameObject::setRotation(Quat q) {
    setLocalRotation(parent_ ? parent_->rotation().conjugate() * q : q);
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    // Read before relinking, since both are worked out through the old parent.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    forgetWorldValues();
    ++g_hierarchyStamp;
    if (parent_) parent_->children_.push_back(this);
    // Scale is not compensated: the local scale stays, so the world scale may change with the
    // parent.
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
    markTransformChanged();
    refreshActive();
}

GameObject* GameObject::findChild(std::string_view name) const {
    // All direct children are tried before any deeper one, so a near match wins over one nested in
    // an earlier sibling.
    for (GameObject* c : children_) {
        if (c->name_ == name) return c;
    }
    for (GameObject* c : children_) {
        if (GameObject* found = c->findChild(name)) return found;
    }
    return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    Component& ref = *c;
    // Stored before the engine is told, so the component can already be found on its object by
    // then.
    components_.push_back(std::move(c));
    engine_->onComponentAttached(ref);
}

void GameObject::removeComponent(Component* c) {
    engine_->destroyComponent(c);
}

}  // namespace tvk
