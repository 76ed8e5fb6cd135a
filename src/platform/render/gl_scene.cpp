#include "platform/render/gl_scene.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/render/particles.h"

namespace tvk {

namespace {

const std::string kNoPicture;

void put(float* out, Vec3 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
void put(float* out, Rgba c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

struct GroupKey {
    MeshShape shape;
    const std::string* picture;
    bool blended;
    bool operator==(const GroupKey& o) const {
        return shape == o.shape && blended == o.blended && *picture == *o.picture;
    }
};

struct Pending {
    bool blended;
    uint32_t key;
    float depth;
    uint32_t index;
};

// Scratch kept between frames so that a steady scene allocates nothing.
struct Scratch {
    std::vector<GroupKey> keys;
    std::vector<Pending> pending;
    std::vector<MeshInstance> unsorted;
    Scratch() {
        keys.reserve(64);
        pending.reserve(1024);
        unsorted.reserve(1024);
    }
};

class Collector {
  public:
    Collector(const CameraView& view, SceneFrame& out, Scratch& s)
        : view_(view), out_(out), s_(s) {}

    void mesh(const Renderer& r, const GameObject& o) {
        Vec3 s = o.lossyScale();
        // A unit shape scaled: a sphere through its corners holds it.
        float radius = r.shape == MeshShape::Sphere
                           ? 0.5f * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)})
                           : 0.5f * std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
        const Material& m = r.sharedMaterial();
        const std::string* picture = pictureName(m);
        named(*picture);
        if (outOfView(o.drawnPosition(), radius)) return;
        bool blended = m.color.a < 0.999f || !picture->empty();
        MeshInstance inst = instance(o, s, m.color);
        inst.extra[0] = m.mainTextureOffset.x;
        inst.extra[1] = m.mainTextureOffset.y;
        inst.extra[2] = m.lit ? 1.f : 0.f;
        GroupKey key{r.shape, picture, blended};
        if (blended) {
            add(key, o.drawnPosition(), inst);
        } else {
            add(key, nearness(r.shape, o, s, radius), inst);
        }
    }

    void sprite(const SpriteRenderer& r, const GameObject& o) {
        if (!r.sprite) return;
        named(*pictureName(r.sprite.get()));
        Vec3 s = o.lossyScale();
        if (outOfView(o.position(), 0.5f * std::hypot(r.size.x * s.x, r.size.y * s.y))) return;
        MeshInstance inst = instance(o, {r.size.x * s.x, r.size.y * s.y, s.z}, r.color);
        add({MeshShape::Quad, pictureName(r.sprite.get()), true}, o.drawnPosition(), inst);
    }

    void emitter(const ParticleEmitter& e) {
        named(*pictureName(e.sprite.get()));
        const auto& ps = e.particles();
        if (ps.empty()) return;
        EmitterGroup g;
        g.picture = *pictureName(e.sprite.get());
        g.first = uint32_t(out_.particles.size());
        g.count = uint32_t(ps.size());
        for (const ParticleEmitter::Particle& p : ps) {
            ParticleInstance inst{};
            put(inst.center, p.position);
            inst.size = p.size;
            float t = p.lifetime > 0 ? p.age / p.lifetime : 1.f;
            put(inst.color, lerp(e.main.startColor, e.main.endColor, t));
            out_.particles.push_back(inst);
        }
        out_.emitters.push_back(g);
    }

    void line(const LineRenderer& l) {
        LineInstance inst{};
        put(inst.a, l.positions[0]);
        put(inst.b, l.positions[1]);
        inst.width = l.width;
        put(inst.color, l.color);
        out_.lines.push_back(inst);
    }

    // Orders the meshes into groups: opaque first, blended back to front inside a group.
    void finish() {
        // Opaque instances go nearest first, so that what they hide fails the depth test
        // before it is shaded.
        std::sort(s_.pending.begin(), s_.pending.end(), [](const Pending& a, const Pending& b) {
            if (a.blended != b.blended) return !a.blended;
            if (a.key != b.key) return a.key < b.key;
            if (a.depth != b.depth) return a.blended ? a.depth > b.depth : a.depth < b.depth;
            return a.index < b.index;
        });
        for (const Pending& p : s_.pending) {
            if (out_.meshGroups.empty() || lastKey_ != p.key) {
                const GroupKey& k = s_.keys[p.key];
                MeshGroup g;
                g.shape = k.shape;
                g.picture = *k.picture;
                g.blended = k.blended;
                g.first = uint32_t(out_.meshes.size());
                out_.meshGroups.push_back(g);
                lastKey_ = p.key;
            }
            out_.meshes.push_back(s_.unsorted[p.index]);
            ++out_.meshGroups.back().count;
        }
    }

  private:
    // Every picture of the scene, once, whether its shape is in view or not.
    void named(const std::string& picture) {
        if (picture.empty()) return;
        for (std::string_view p : out_.pictures) {
            if (p == picture) return;
        }
        out_.pictures.push_back(picture);
    }

    // Whether a sphere of this radius lies wholly outside the view: a sprite there would cost
    // a draw call (each picture is a group of its own), and a shape the work of drawing it
    // (a software renderer pays for every instance), and show nothing. Conservative at the
    // frustum's edges.
    bool outOfView(Vec3 at, float radius) const {
        Vec3 d = at - view_.eye;
        float depth = d.x * view_.forward.x + d.y * view_.forward.y + d.z * view_.forward.z;
        if (depth + radius < 0) return true;
        float x = d.x * view_.right.x + d.y * view_.right.y + d.z * view_.right.z;
        float y = d.x * view_.up.x + d.y * view_.up.y + d.z * view_.up.z;
        float reach = std::max(depth + radius, 0.f) * view_.tanHalfFov;
        // An off-axis view's middle sits off the camera's axis by its shift.
        float dx = x - view_.shift.x * reach * view_.aspect;
        float dy = y - view_.shift.y * reach;
        return std::abs(dx) > reach * view_.aspect + radius || std::abs(dy) > reach + radius;
    }

    static MeshInstance instance(const GameObject& o, Vec3 scale, Rgba color) {
        MeshInstance inst{};
        put(inst.position, o.drawnPosition());
        put(inst.scale, scale);
        Quat q = o.rotation();
        inst.rotation[0] = q.x;
        inst.rotation[1] = q.y;
        inst.rotation[2] = q.z;
        inst.rotation[3] = q.w;
        put(inst.color, color);
        return inst;
    }

    // How far an opaque shape's nearest point lies from the eye (squared). Shapes drawn in
    // this order put the faces in front into the depth buffer first, so the ones they hide
    // fail the depth test before any shading: boxes standing side by side at one depth,
    // taken by their centres, would each have their side faces drawn before the neighbour's
    // front that hides them.
    float nearness(MeshShape shape, const GameObject& o, Vec3 scale, float radius) const {
        Vec3 d = view_.eye - o.drawnPosition();
        if (shape == MeshShape::Sphere) {
            float reach = std::max(d.length() - radius, 0.f);
            return reach * reach;
        }
        // The eye in the shape's own axes, against its half extents (a quad is flat in z).
        Vec3 local = o.rotation().conjugate().rotate(d);
        Vec3 half{0.5f * std::abs(scale.x), 0.5f * std::abs(scale.y),
                  shape == MeshShape::Quad ? 0.f : 0.5f * std::abs(scale.z)};
        Vec3 out{std::max(std::abs(local.x) - half.x, 0.f),
                 std::max(std::abs(local.y) - half.y, 0.f),
                 std::max(std::abs(local.z) - half.z, 0.f)};
        return out.x * out.x + out.y * out.y + out.z * out.z;
    }

    // Blended instances go by their depth along the line of sight, farthest first.
    void add(GroupKey key, Vec3 at, const MeshInstance& inst) {
        Vec3 d = at - view_.eye;
        add(key, d.x * view_.forward.x + d.y * view_.forward.y + d.z * view_.forward.z, inst);
    }
    void add(GroupKey key, float depth, const MeshInstance& inst) {
        uint32_t k = keyIndex(key);
        s_.pending.push_back({key.blended, k, depth, uint32_t(s_.unsorted.size())});
        s_.unsorted.push_back(inst);
    }

    uint32_t keyIndex(const GroupKey& key) {
        // Scenes draw many objects of one key in a row; the last hit answers most lookups.
        if (lastHit_ < s_.keys.size() && s_.keys[lastHit_] == key) return lastHit_;
        for (uint32_t i = 0; i < s_.keys.size(); ++i) {
            if (s_.keys[i] == key) return lastHit_ = i;
        }
        s_.keys.push_back(key);
        return lastHit_ = uint32_t(s_.keys.size() - 1);
    }

    const CameraView& view_;
    SceneFrame& out_;
    Scratch& s_;
    uint32_t lastHit_ = 0;
    uint32_t lastKey_ = 0;
};

}  // namespace

SceneFrame::SceneFrame() {
    // Room for a busy scene from the start, so that the first frame with more of something
    // than any frame before does not grow a vector mid-game.
    meshes.reserve(1024);
    meshGroups.reserve(64);
    particles.reserve(2048);
    emitters.reserve(64);
    lines.reserve(16);
    pictures.reserve(64);
}

void SceneFrame::clear() {
    pictures.clear();
    meshes.clear();
    meshGroups.clear();
    particles.clear();
    emitters.clear();
    lines.clear();
}

const std::string* pictureName(const Material& material) {
    return material.mainTexture ? &material.mainTexture->name : &kNoPicture;
}

const std::string* pictureName(const Sprite* sprite) {
    if (!sprite) return &kNoPicture;
    if (sprite->texture && !sprite->texture->name.empty()) return &sprite->texture->name;
    return &sprite->name;
}

void collectScene(const Engine& engine, const CameraView& view, SceneFrame& out,
                  uint32_t layerMask) {
    static thread_local Scratch scratch;
    scratch.keys.clear();
    scratch.pending.clear();
    scratch.unsorted.clear();
    out.clear();
    Collector c(view, out, scratch);
    for (const GameObject* o : engine.objects()) {
        if (!o || !o->alive() || o->isTemplate() || !o->activeInHierarchy()) continue;
        int layer = o->layer();
        if (layer < 0 || layer >= 32 || !(layerMask >> uint32_t(layer) & 1u)) continue;
        for (const auto& comp : o->components()) {
            if (!comp || !comp->alive() || !comp->enabled()) continue;
            const Component* p = comp.get();
            if (auto* r = dynamic_cast<const Renderer*>(p)) {
                c.mesh(*r, *o);
            } else if (auto* s = dynamic_cast<const SpriteRenderer*>(p)) {
                c.sprite(*s, *o);
            } else if (auto* e = dynamic_cast<const ParticleEmitter*>(p)) {
                c.emitter(*e);
            } else if (auto* l = dynamic_cast<const LineRenderer*>(p)) {
                c.line(*l);
            }
        }
    }
    c.finish();
}

}  // namespace tvk
