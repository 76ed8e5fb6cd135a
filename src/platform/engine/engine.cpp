/*
 * Runs the scene: it owns the objects, takes their components through creation, enabling, start
 * and destruction, and drives physics, hooks, routines and drawing frame by frame. Objects sit in
 * creation order in two parallel lists, and components with frame or physics hooks in lists of
 * their own. Destruction empties slots and moves ownership to a graveyard, so pointers and indices
 * in use up the call stack hold until collectGarbage runs at the end of a frame, in a scene build
 * or at shutdown. A scene load asked for during a frame waits for its end.
 */
#include "platform/engine/engine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace tvk {

// Keeps at most one entry per key: a second put replaces the first in its place, so the polling
// order stays. A null service removes the entry, or does nothing for an unknown key.
void Services::put(Key key, void* service, FramePolled* polled) {
    auto it = std::find_if(outside_.begin(), outside_.end(),
                           [key](const Outside& entry) { return entry.key == key; });
    if (it != outside_.end()) {
        if (service)
            *it = {key, service, polled};
        else
            outside_.erase(it);
    } else if (service) {
        outside_.push_back({key, service, polled});
    }
}

void* Services::get(Key key) const {
    for (const Outside& entry : outside_) {
        if (entry.key == key) return entry.service;
    }
    return nullptr;
}

void Services::pollAll() const {
    // By index: a poll's answer may provide or remove a service.
    for (size_t i = 0; i < outside_.size(); ++i) {
        if (FramePolled* p = outside_[i].polled) p->poll();
    }
}

Engine::Engine() {
    // Room made in advance, not limits: the lists grow past these sizes.
    objects_.reserve(1024);
    owned_.reserve(1024);
    frameList_.reserve(1024);
    physicsList_.reserve(256);
    pendingStart_.reserve(256);
}

Engine::~Engine() {
    shutdown();
}

void Engine::shutdown() {
    // Collected first, because destroy hooks may create objects and so reallocate objects_ during
    // the walk.
    std::vector<GameObject*> roots;
    for (GameObject* o : objects_) {
        if (o && o->alive() && !o->parent_) roots.push_back(o);
    }
    for (GameObject* r : roots)
        destroyTree(*r);
    endOfFrameDestroy_.clear();
    delayedDestroy_.clear();
    loadPending_ = false;
    collectGarbage(true);
}

// ---------------------------------------------------------------- services

namespace {
[[noreturn]] void missingService(const char* what) {
    std::fprintf(stderr, "engine: no %s service installed\n", what);
    std::abort();
}
}  // namespace

Log& Engine::log() const {
    if (!services_.log) missingService("log");
    return *services_.log;
}
Random& Engine::random() const {
    if (!services_.random) missingService("random");
    return *services_.random;
}
Random& Engine::sideRandom() const {
    // Without a side source these draws come from the main one and so advance its sequence.
    return services_.sideRandom ? *services_.sideRandom : random();
}
PrefsStore& Engine::prefs() const {
    if (!services_.prefs) missingService("prefs");
    return *services_.prefs;
}

void Engine::setPhysics(std::unique_ptr<PhysicsSystem> physics) {
    physics_ = std::move(physics);
}

void Engine::setTimeScale(float scale) {
    // At 0 game time stands still and no physics step comes due, while onFrame and rendering go
    // on.
    time_.timeScale = scale;
    if (tracing()) trace("timescale", {{"value", scale}});
}

// ---------------------------------------------------------------- objects

GameObject* Engine::createObject(std::string name, GameObject* parent) {
    auto o = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = o.get();
    // The same index serves owned_ and objects_, so both must grow together; destroyTree finds
    // both slots by it.
    raw->index_ = owned_.size();
    owned_.push_back(std::move(o));
    objects_.push_back(raw);
    ++liveObjects_;
    // Serials only rise, and findMadeAfter relies on the list being sorted by them.
    raw->serial_ = ++objectsMade_;
    if (parent) {
        raw->parent_ = parent;
        raw->version_ = parent->version_;
        parent->children_.push_back(raw);
    }
    raw->refreshActive();
    return raw;
}

GameObject* Engine::createTemplate(std::string name) {
    GameObject* t = createObject(std::move(name));
    t->template_ = true;
    t->refreshActive();
    return t;
}

// Copies the subtree without running any hook or activating anything; copyPlaced does that once
// the whole tree exists. `map` pairs each original with its copy, and `made` lists the copies,
// parents before children. The template mark is not carried over, so a copy of a template is an
// ordinary object.
GameObject* Engine::cloneTree(const GameObject& source, GameObject* parent, RefMap& map,
                              std::vector<GameObject*>& made) {
    auto o = std::make_unique<GameObject>(*this, source.name_);
    GameObject* copy = o.get();
    copy->index_ = owned_.size();
    owned_.push_back(std::move(o));
    objects_.push_back(copy);
    ++liveObjects_;
    copy->serial_ = ++objectsMade_;
    copy->tag_ = source.tag_;
    copy->layer_ = source.layer_;
    copy->activeSelf_ = source.activeSelf_;
    copy->localPosition_ = source.localPosition_;
    copy->localRotation_ = source.localRotation_;
    copy->localScale_ = source.localScale_;
    copy->parent_ = parent;
    if (parent) parent->children_.push_back(copy);
    map.add(&source, copy);
    made.push_back(copy);
    for (auto& c : source.components_) {
        if (!c->alive()) continue;
        std::unique_ptr<Component> cc = c->clone();
        cc->gameObject_ = copy;
        cc->created_ = cc->started_ = cc->enableCalled_ = false;
        map.add(c.get(), cc.get());
        copy->components_.push_back(std::move(cc));
    }
    for (GameObject* child : source.children_) {
        if (child->alive()) cloneTree(*child, copy, map, made);
    }
    return copy;
}

GameObject* Engine::copy(const GameObject& source, GameObject* parent) {
    return copyPlaced(source, parent, nullptr);
}

GameObject* Engine::copy(const GameObject& source, Vec3 position, Quat rotation,
                         GameObject* parent) {
    Placement at{position, rotation};
    return copyPlaced(source, parent, &at);
}

GameObject* Engine::copyPlaced(const GameObject& source, GameObject* parent, const Placement* at) {
    RefMap map;
    std::vector<GameObject*> made;
    GameObject* root = cloneTree(source, parent, map, made);
    // A reference may point to an object cloned later than its holder, so remapping waits until
    // the map is complete.
    for (GameObject* o : made) {
        for (auto& c : o->components_)
            c->remapRefs(map);
    }
    if (at) {
        root->setPosition(at->position);
        root->setRotation(at->rotation);
    } else {
        root->markTransformChanged();
    }
    if (tracing()) {
        Vec3 p = root->position();
        trace("spawn", {{"object", root->name_}, {"pos", {p.x, p.y, p.z}}});
    }
    // Comes last: hooks that run on activation must find references remapped and the object in its
    // place.
    root->refreshActive();
    return root;
}

void Engine::onComponentAttached(Component& c) {
    GameObject& o = c.gameObject();
    // During a scene build nothing runs here; buildScene creates and enables the components once
    // the builder has returned.
    if (loading_ || !o.activeInHierarchy()) return;
    createComponent(c);
    // Everything is asked again, since onCreate may have disabled or destroyed the component or
    // deactivated its object.
    if (c.enabled_ && c.alive() && o.activeInHierarchy()) enableComponent(c);
}

void Engine::createComponent(Component& c) {
    if (c.created_ || !c.alive()) return;
    // Set before any hook runs, so that a nested activation cannot create the component twice.
    c.created_ = true;
    // Kept for the component's life: forgetComponent must see the same bits to empty the slots
    // filled here.
    c.hooks_ = c.hookMask();
    if (c.hooks_ & Component::kFrameHook) {
        c.frameIndex_ = static_cast<uint32_t>(frameList_.size());
        frameList_.push_back(&c);
    }
    if (c.hooks_ & Component::kPhysicsHook) {
        c.physicsIndex_ = static_cast<uint32_t>(physicsList_.size());
        physicsList_.push_back(&c);
    }
    // Joins the list even while disabled; runStarts leaves it waiting there until it is enabled on
    // an active object.
    pendingStart_.push_back(&c);
    startsWaiting_ = true;
    c.onCreate();
}

void Engine::enableComponent(Component& c) {
    // enableCalled_ pairs the hooks: no second onEnable without an onDisable between. Whether the
    // component is enabled and its object active is for the caller to check.
    if (c.enableCalled_ || !c.created_ || !c.alive()) return;
    c.enableCalled_ = true;
    startsWaiting_ = true;
    c.onEnable();
}

void Engine::disableComponent(Component& c) {
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    c.onDisable();
}

void Engine::onActiveChanged(GameObject& o) {
    if (loading_) return;
    if (o.activeInHierarchy_) {
        // Index loop: a creation hook may add components to its own object.
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            createComponent(c);
            // A hook may have deactivated the object. The nested call has then done the disabling,
            // and going on would enable components of an inactive object.
            if (!o.activeInHierarchy_) return;
            if (c.enabled_) enableComponent(c);
            if (!o.activeInHierarchy_) return;
        }
    } else {
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (!c.created_) continue;
            disableComponent(c);
            // Routines end with deactivation, also those of components that were not enabled;
            // activating the object again does not resume them.
            scheduler_.stopAllOf(&c);
        }
    }
}

void Engine::destroyTree(GameObject& o) {
    if (!o.alive()) return;
    // A copy, because each child takes itself out of children_ as it is destroyed.
    std::vector<GameObject*> kids = o.children_;
    for (GameObject* child : kids)
        destroyTree(*child);
    for (auto& c : o.components_) {
        if (!c->alive()) continue;
        if (c->created_) {
            if (o.activeInHierarchy_) disableComponent(*c);
            scheduler_.stopAllOf(c.get());
            c->onDestroy();
            // Stopped a second time because onDestroy may have started new routines.
            scheduler_.stopAllOf(c.get());
            forgetComponent(*c);
        }
        c->invalidateHandle();
    }
    if (physics_) physics_->forget(o);
    if (tracing()) trace("destroy", {{"object", o.name_}});
    o.activeInHierarchy_ = false;
    if (o.parent_) {
        auto& siblings = o.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &o), siblings.end());
        o.parent_ = nullptr;
        o.forgetWorldValues();
    }
    o.invalidateHandle();
    --liveObjects_;
    objects_[o.index_] = nullptr;
    // The object may be destroying itself from one of its own hooks, so its memory must outlive
    // this call.
    graveyard_.push_back(std::move(owned_[o.index_]));
    ++holes_;
}

void Engine::forgetComponent(Component& c) {
    // Slots are emptied, not erased, so a hook walk in progress keeps its position and other
    // components their indices. Only valid for a created component, whose indices createComponent
    // has set.
    if (c.hooks_ & Component::kFrameHook) frameList_[c.frameIndex_] = nullptr;
    if (c.hooks_ & Component::kPhysicsHook) physicsList_[c.physicsIndex_] = nullptr;
    ++holes_;
}

void Engine::destroy(GameObject* object) {
    if (object && object->alive()) destroyTree(*object);
}

void Engine::destroyAtEndOfFrame(GameObject* object) {
    if (!object || !object->alive()) return;
    // Outside a frame there is no end to wait for.
    if (!inFrame_) {
        destroy(object);
        return;
    }
    endOfFrameDestroy_.push_back(object);
}

void Engine::destroyAfter(GameObject* object, double gameSeconds) {
    if (!object || !object->alive()) return;
    // Due in game time, so the time scale counts: 2 seconds at scale 0.5 take 4 real ones. Even 0
    // waits for an endOfFrame.
    delayedDestroy_.push_back({object, time_.time + gameSeconds});
}

void Engine::destroyComponent(Component* c) {
    if (!c || !c->alive()) return;
    GameObject& o = c->gameObject();
    if (c->created_) {
        if (o.activeInHierarchy_) disableComponent(*c);
        scheduler_.stopAllOf(c);
        c->onDestroy();
        scheduler_.stopAllOf(c);
        forgetComponent(*c);
    }
    c->invalidateHandle();
    o.unwatch(*c);
    auto it = std::find_if(o.components_.begin(), o.components_.end(),
                           [c](const auto& p) { return p.get() == c; });
    if (it != o.components_.end()) {
        // Kept until collectGarbage, as the call may come from a method of this very component.
        componentGraveyard_.push_back(std::move(*it));
        o.components_.erase(it);
    }
}

void Engine::keepAcrossLoads(GameObject* object) {
    if (!object || !object->alive()) return;
    // buildScene decides by roots alone, so a child would go down with its parent whatever its own
    // mark says.
    if (object->parent_) object->setParent(nullptr);
    object->survivesLoads_ = true;
}

GameObject* Engine::find(std::string_view name) const {
    for (GameObject* o : objects_) {
        if (o && o->alive() && !o->template_ && o->name_ == name) return o;
    }
    return nullptr;
}

GameObject* Engine::findMadeAfter(std::string_view name, uint64_t made) const {
    // The list is in the order objects were made: the newer ones are at its end.
    GameObject* first = nullptr;
    // With serials 3, 5, 8 and `made` 4 the walk sees 8 and 5 and stops at 3. When both match, the
    // last one assigned, 5, is the oldest of the new ones.
    for (size_t i = objects_.size(); i-- > 0;) {
        GameObject* o = objects_[i];
        if (!o) continue;
        if (o->serial_ <= made) break;
        if (o->alive() && !o->template_ && o->name_ == name) first = o;
    }
    return first;
}

std::vector<GameObject*> Engine::findAll(std::string_view name) const {
    std::vector<GameObject*> out;
    for (GameObject* o : objects_) {
        if (o && o->alive() && o->name_ == name) out.push_back(o);
    }
    return out;
}

// ---------------------------------------------------------------- scenes

void Engine::loadScene(std::string name, SceneBuilder builder) {
    // Takes effect at once even when the build waits, so of several loads asked for in one frame
    // only the last is built.
    sceneName_ = std::move(name);
    builder_ = std::move(builder);
    if (inFrame_) {
        loadPending_ = true;
    } else {
        buildScene();
    }
}

void Engine::reloadScene() {
    if (inFrame_) {
        loadPending_ = true;
    } else {
        buildScene();
    }
}

void Engine::buildScene() {
    // Cleared first: a load that a hook asks for during an end-of-frame build sets it again and is
    // built at the end of the next frame.
    loadPending_ = false;
    // Everything that does not survive goes, templates included.
    std::vector<GameObject*> roots;
    for (GameObject* o : objects_) {
        if (o && o->alive() && !o->parent_ && !o->survivesLoads_) roots.push_back(o);
    }
    for (GameObject* r : roots)
        destroyTree(*r);
    endOfFrameDestroy_.clear();
    // Entries of surviving objects stay, with their due times.
    delayedDestroy_.erase(std::remove_if(delayedDestroy_.begin(), delayedDestroy_.end(),
                                         [](const Delayed& d) { return !d.object; }),
                          delayedDestroy_.end());
    collectGarbage(true);

    if (tracing()) trace("scene", {{"name", sceneName_}});
    // Taken after compaction, so the builder's objects are exactly those from here on.
    size_t first = objects_.size();
    loading_ = true;
    // A copy, because the builder may call loadScene, which overwrites builder_ while it runs.
    SceneBuilder build = builder_;
    if (build) build(*this);
    loading_ = false;

    // Every component is created before any is started.
    size_t end = objects_.size();
    // Objects that creation hooks make lie past `end`; with loading_ off again they are created
    // and enabled on their own.
    for (size_t i = first; i < end; ++i) {
        GameObject* o = objects_[i];
        if (!o || !o->alive() || !o->activeInHierarchy_) continue;
        for (size_t k = 0; k < o->components_.size(); ++k)
            createComponent(*o->components_[k]);
    }
    // A separate pass, so that an onEnable can use what onCreate set up in other objects of the
    // scene.
    for (size_t i = first; i < end; ++i) {
        GameObject* o = objects_[i];
        if (!o || !o->alive() || !o->activeInHierarchy_) continue;
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component& c = *o->components_[k];
            if (c.enabled_ && o->activeInHierarchy_) enableComponent(c);
        }
    }
}

// ---------------------------------------------------------------- the frame loop

void Engine::runStarts() {
    // A component waiting for its start begins once it is enabled in an active object, so
    // the list only needs a look after a creation or an enable; it may hold many that wait.
    if (!startsWaiting_) return;
    // Cleared before the walk, so a creation or enable during an onStart sets it again and the
    // next call looks once more.
    startsWaiting_ = false;
    // Index loop: a first update may create objects whose components join the list.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        if (!c || c->started_) {
            pendingStart_[i] = nullptr;
            continue;
        }
        if (!c->isActiveAndEnabled()) continue;
        c->started_ = true;
        // The slot is emptied before the call, since onStart may grow the list and move its
        // entries.
        pendingStart_[i] = nullptr;
        c->onStart();
    }
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](const Ref<Component>& r) { return !r; }),
                        pendingStart_.end());
}

void Engine::physicsStep() {
    time_.inPhysicsStep = true;
    runStarts();
    // Components created during the walk join behind `n` and wait for the next step. Destroyed
    // ones leave a null, and the list does not shrink here.
    size_t n = physicsList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = physicsList_[i];
        if (c && c->started_ && c->enabled_ && c->gameObject_->activeInHierarchy_) {
            c->onPhysicsStep();
        }
    }
    if (physics_) physics_->step(time_.fixedDelta);
    scheduler_.resume(WaitKind::PhysicsStep);
    input_.physicsStepSeen();
    ++time_.physicsSteps;
    time_.inPhysicsStep = false;
}

void Engine::runFrame() {
    inFrame_ = true;
    // A negative delta counts as 0 and a long stall as maxRealDelta at most, which also bounds how
    // many physics steps follow.
    double real = std::clamp(clock_->nextFrameDelta(), 0.0, double(time_.maxRealDelta));
    time_.unscaledDelta = float(real);
    time_.realTime += real;
    ++time_.frameCount;

    // Before the clock advances: a press on a pause button stops it in this very frame.
    input_.sample(inputDevice_, time_.framesDrawn);
    services_.pollAll();

    time_.frameDelta = float(real * time_.timeScale);
    if (tap_) tap_->frameBegins(time_.frameDelta);
    time_.time += time_.frameDelta;
    accumulator_ += time_.frameDelta;
    // The tolerance absorbs rounding, so 55 steps per second at 1.1 stay 55.
    while (accumulator_ >= time_.fixedDelta - 1e-7) {
        accumulator_ -= time_.fixedDelta;
        physicsStep();
    }
    time_.stepFraction = float(std::clamp(accumulator_ / double(time_.fixedDelta), 0.0, 1.0));
    if (physics_) physics_->interpolate(time_.stepFraction);

    // Needed besides the call in physicsStep: a short frame may run no step at all.
    runStarts();
    size_t n = frameList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = frameList_[i];
        if (c && c->started_ && c->enabled_ && c->gameObject_->activeInHierarchy_) c->onFrame();
    }
    scheduler_.resumeFramePass();

    if (renderer_) renderer_->render(*this);
    ++time_.framesDrawn;

    // Resumed after drawing but before the destructions, so these routines still find objects
    // marked to go in this frame.
    scheduler_.resume(WaitKind::EndOfFrame);
    endOfFrame();
    inFrame_ = false;
}

void Engine::endOfFrame() {
    if (!delayedDestroy_.empty()) {
        for (size_t i = 0; i < delayedDestroy_.size();) {
            Delayed& d = delayedDestroy_[i];
            if (!d.object) {
                // The last entry fills the gap and `i` stays, so that the moved entry is looked at
                // next.
                delayedDestroy_[i] = delayedDestroy_.back();
                delayedDestroy_.pop_back();
            } else if (time_.time >= d.due) {
                GameObject* o = d.object.get();
                // Removed before destroying: an onDestroy may call destroyAfter and reallocate the
                // list, leaving `d` dangling.
                delayedDestroy_[i] = delayedDestroy_.back();
                delayedDestroy_.pop_back();
                destroy(o);
            } else {
                ++i;
            }
        }
    }
    // An onDestroy may add further objects to this list; the index loop takes them in the same
    // pass. An object already gone gives null, which destroy ignores.
    for (size_t i = 0; i < endOfFrameDestroy_.size(); ++i)
        destroy(endOfFrameDestroy_[i].get());
    endOfFrameDestroy_.clear();
    if (loadPending_) buildScene();
    collectGarbage();
}

void Engine::collectGarbage(bool compactAll) {
    // Frees the memory for good, so no destroyed object or component may still be in use further
    // up the stack.
    graveyard_.clear();
    componentGraveyard_.clear();
    // The lists' walks step over empty entries: closing a few gaps every frame would cost
    // a pass over every object.
    if (holes_ > 0 && (compactAll || holes_ >= kHolesBeforeCompacting)) compactLists();
}

namespace {
// Drops the empty entries of a hook list, keeping the order and each component's index.
void compactHookList(std::vector<Component*>& list, uint32_t Component::*index) {
    // `w` never passes the entry being read, so the list can be rewritten in place: a, null, b
    // becomes a, b, and b's index drops from 2 to 1.
    size_t w = 0;
    for (Component* c : list) {
        if (!c) continue;
        c->*index = uint32_t(w);
        list[w++] = c;
    }
    list.resize(w);
}
}  // namespace

void Engine::compactLists() {
    holes_ = 0;
    compactHookList(frameList_, &Component::frameIndex_);
    compactHookList(physicsList_, &Component::physicsIndex_);
    size_t w = 0;
    for (size_t i = 0; i < owned_.size(); ++i) {
        if (owned_[i]) {
            owned_[i]->index_ = w;
            objects_[w] = owned_[i].get();
            // Until the first gap `w` equals `i` and the pointer moves onto itself, which
            // unique_ptr allows. Order is kept, as findMadeAfter needs.
            owned_[w++] = std::move(owned_[i]);
        }
    }
    owned_.resize(w);
    objects_.resize(w);
}

}  // namespace tvk
