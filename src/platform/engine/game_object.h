#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace tvk {

class Engine;

// A scene object: name, tag, layer, active flag, transform, children and components.
class GameObject final : public Object {
  public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    Engine& engine() const { return *engine_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool isTemplate() const { return template_; }
    bool destroyed() const { return !alive(); }

    // Transform. World values combine the parents' position, rotation and scale.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    // The world values are read far more often than they change: a root's, or one worked
    // out since the last change, is answered inline.
    Vec3 position() const {
        if (!parent_) return localPosition_;
        return (known_ & kPositionKnown) ? worldPosition_ : workOutPosition();
    }
    void setPosition(Vec3 p);
    Quat rotation() const {
        if (!parent_) return localRotation_;
        return (known_ & kRotationKnown) ? worldRotation_ : workOutRotation();
    }
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().toEuler(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::fromEuler(degrees)); }
    Vec3 localEulerAngles() const { return localRotation_.toEuler(); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::fromEuler(degrees)); }
    Vec3 lossyScale() const {
        if (!parent_) return localScale_;
        return (known_ & kScaleKnown) ? worldScale_ : workOutScale();
    }
    // Bumped by every change of this object's transform or an ancestor's.
    uint64_t transformVersion() const { return version_; }
    // Bumped whenever any object changes its parent.
    static uint64_t hierarchyStamp();
    // The component is told through `onObjectChanged` of every change of this transform (an
    // ancestor's included) and of the layer, until it stops watching or is destroyed; so a
    // reader need not look at objects that did not change.
    void watch(Component& c);
    void unwatch(Component& c);

    // For drawing only: how far from its transform the object and its subtree are shown (a
    // body drawn between two physics steps). Game code keeps reading the transform.
    void setDrawOffset(Vec3 offset) {
        drawOffset_ = offset;
        hasDrawOffset_ = true;
    }
    // Where the object is drawn: its position moved by its own offset, else by its nearest
    // ancestor's.
    Vec3 drawnPosition() const;

    GameObject* parent() const { return parent_; }
    // Keeps the world position (and rotation) unless told otherwise.
    void setParent(GameObject* parent, bool keepWorld = true);
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* findChild(std::string_view name) const;

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_) {
            if (auto* t = componentCast<T>(c.get()); t && t->alive()) return t;
        }
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren() const {
        if (T* t = getComponent<T>()) return t;
        for (GameObject* child : children_) {
            if (T* t = child->getComponentInChildren<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    void removeComponent(Component* c);

  private:
    friend class Engine;

    void attach(std::unique_ptr<Component> c);
    void refreshActive();
    void markTransformChanged();
    void stampSubtree(uint64_t stamp);
    void notifyWatchers();
    Vec3 workOutPosition() const;
    Quat workOutRotation() const;
    Vec3 workOutScale() const;
    // The parent went without a transform change: the world values are worked out again.
    void forgetWorldValues() { known_ = 0; }

    Engine* engine_;
    // What the frame loop, the transform readers and a change's walk of the subtree touch
    // comes first, in as few cache lines as it fits in; the names last.
    GameObject* parent_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool template_ = false;
    bool survivesLoads_ = false;
    bool hasDrawOffset_ = false;
    // World values worked out since the last change of this transform or an ancestor's,
    // which resets them in the whole subtree; readers of an object deep in the scene would
    // otherwise walk its parents again and again.
    enum : uint8_t { kPositionKnown = 1, kRotationKnown = 2, kScaleKnown = 4 };
    mutable uint8_t known_ = 0;
    int layer_ = 0;
    // The last change of this transform or an ancestor's, kept in the whole subtree on every
    // change so that readers (the physics sync, every step) need not walk the parents.
    uint64_t version_ = 0;
    mutable Vec3 worldPosition_{};
    mutable Quat worldRotation_{};
    mutable Vec3 worldScale_{1, 1, 1};
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    std::vector<GameObject*> children_;
    std::vector<Component*> watchers_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 drawOffset_{};
    size_t index_ = 0;     // position in the engine's object list
    uint64_t serial_ = 0;  // the engine's count of objects made, this one included
    std::string name_;
    std::string tag_ = "Untagged";
};

}  // namespace tvk
