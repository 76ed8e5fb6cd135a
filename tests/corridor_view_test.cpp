// The corridor seen through the game camera: in every window shape, from the first frame
// and all through a run, each column of the view shows pillars above and below, and no
// column looks past the strip's ends into the sky.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/render/gl_camera.h"
#include "platform/render/renderers.h"
#include "player/player_controller.h"
#include "scene/game_scene.h"
#include "support/harness.h"
#include "tools/autoplay_bot.h"
#include "world/underground.h"
#include "world/world_tile_base.h"
#include "world/world_tile_spawner.h"

namespace tvk {
namespace {

struct Shape {
    int w, h;
};
// Desktop windows, a browser on a phone lying down, phones and tablets held upright.
const Shape kShapes[] = {{1280, 720}, {1600, 600},  {1830, 824}, {2560, 1080}, {3840, 1080},
                         {1024, 768}, {1000, 1000}, {768, 1024}, {720, 1280},  {1080, 2340}};

// What one tile puts in the world: its x span and the y spans of its two pillars.
struct Column {
    float x0, x1;
    float ceilingBottom, ceilingTop, floorBottom, floorTop;
};

struct Strip {
    std::vector<Column> columns;  // by x
    float nearZ = 1e9f, farZ = -1e9f;
};

Strip stripOf(testing::Harness& h) {
    Strip s;
    for (GameObject* o : h.engine().objects()) {
        if (!o || !o->alive() || o->isTemplate() || !o->activeInHierarchy()) continue;
        auto* tile = o->getComponent<WorldTileBase>();
        if (!tile || !tile->top || !tile->bottom) continue;
        GameObject& top = *tile->top;
        GameObject& bottom = *tile->bottom;
        Vec3 ts = top.lossyScale(), bs = bottom.lossyScale();
        s.columns.push_back({top.position().x - ts.x / 2, top.position().x + ts.x / 2,
                             top.position().y - ts.y / 2, top.position().y + ts.y / 2,
                             bottom.position().y - bs.y / 2, bottom.position().y + bs.y / 2});
        // The depth range of everything a tile draws: pillars and far ground.
        for (GameObject* part : {&top, &bottom}) {
            s.nearZ = std::min(s.nearZ, part->position().z - part->lossyScale().z / 2);
            forEachActiveUnderground(*part, [&](Underground& u) {
                GameObject& g = u.gameObject();
                s.farZ = std::max(s.farZ, g.position().z + g.lossyScale().z / 2);
            });
        }
    }
    std::sort(s.columns.begin(), s.columns.end(),
              [](const Column& a, const Column& b) { return a.x0 < b.x0; });
    return s;
}

const Column* columnAt(const Strip& s, float x) {
    for (const Column& c : s.columns) {
        if (x >= c.x0 - 1e-3f && x <= c.x1 + 1e-3f) return &c;
    }
    return nullptr;
}

// The number of pixel columns, of 64 looked at, that show sky where pillars belong.
int uncoveredColumns(testing::Harness& h, Shape shape, std::string* first) {
    Camera* cam = Camera::main.get();
    if (!cam) return -1;
    const Strip strip = stripOf(h);
    const GameObject& o = cam->gameObject();
    CameraLens lens = cam->lensFor(float(shape.w) / float(shape.h));
    CameraView view = makeCameraView(o.position(), o.rotation(), lens.fieldOfView, cam->nearClip,
                                     cam->farClip, shape.w, shape.h, lens.shift);
    int bad = 0;
    for (int i = 0; i <= 64; ++i) {
        float px = float(shape.w) * float(i) / 64.f;
        bool ok = true;
        // At the pillars' near faces and at the back of the far ground, the top and the
        // bottom of the column.
        for (float z : {strip.nearZ, strip.farZ}) {
            float depth = z - o.position().z;
            Vec3 top = view.screenToWorld({px, 0, depth});
            Vec3 bottom = view.screenToWorld({px, float(shape.h), depth});
            const Column* c = columnAt(strip, top.x);
            ok = ok && c && top.y <= c->ceilingTop && bottom.y >= c->floorBottom;
        }
        if (!ok && bad++ == 0 && first) *first = "column " + std::to_string(int(px));
    }
    return bad;
}

std::string name(Shape s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

TEST(CorridorView, EveryColumnShowsPillarsOnTheMenuAndThroughARun) {
    testing::Harness h(3);
    h.load(kGameSceneName, buildGameScene);
    h.step();
    for (Shape s : kShapes) {
        std::string where;
        EXPECT_EQ(uncoveredColumns(h, s, &where), 0) << "menu, " << name(s) << ", " << where;
    }

    AutoplayBot bot(h.engine(), h.pointer());
    auto player = [] { return PlayerController::instance.get(); };
    int frames = 0, checked = 0;
    // Every tenth frame of the bot's runs, over many recycled tiles and a level change.
    while (frames < 60 * 90) {
        bot.act();
        h.step();
        if (++frames % 10 || !player()) continue;
        for (Shape s : kShapes) {
            std::string where;
            int bad = uncoveredColumns(h, s, &where);
            ++checked;
            ASSERT_EQ(bad, 0) << "frame " << frames << ", " << name(s) << ", " << where
                              << ", ball at " << player()->gameObject().position().x;
        }
    }
    ASSERT_TRUE(player());
    EXPECT_GT(checked, 1000);
}

TEST(CameraSafeArea, EveryShapeShowsAllOfItAndTheMatrixAgrees) {
    Camera cam;
    cam.safeDistance = 40;
    cam.safeMin = {-23, -18};
    cam.safeMax = {5, 18};
    cam.safePivot = {0.25f, 0.5f};
    for (Shape s : kShapes) {
        const float aspect = float(s.w) / float(s.h);
        CameraLens lens = cam.lensFor(aspect);
        CameraView v =
            makeCameraView({0, 0, -40}, {}, lens.fieldOfView, 0.3f, 1000, s.w, s.h, lens.shift);
        Vec3 tl = v.screenToWorld({0, 0, 40});
        Vec3 br = v.screenToWorld({float(s.w), float(s.h), 40});
        // All of the safe area, touching it on the two sides the shape binds.
        EXPECT_LE(tl.x, -23 + 1e-3f) << name(s);
        EXPECT_GE(br.x, 5 - 1e-3f) << name(s);
        EXPECT_GE(tl.y, 18 - 1e-3f) << name(s);
        EXPECT_LE(br.y, -18 + 1e-3f) << name(s);
        if (aspect >= 28.f / 36.f) {
            EXPECT_NEAR(tl.y, 18, 1e-3f) << name(s);
            // A quarter of the extra width behind, the rest ahead.
            EXPECT_NEAR(-23 - tl.x, 0.25f * (br.x - tl.x - 28), 1e-2f) << name(s);
        } else {
            EXPECT_NEAR(tl.x, -23, 1e-3f) << name(s);
            EXPECT_NEAR(br.x, 5, 1e-3f) << name(s);
        }
        // GL draws a point where the pointer math finds it.
        for (Vec3 p : {Vec3{-20, 10, 0}, Vec3{3, -15, 6}, Vec3{0, 0, 0}}) {
            Vec3 px = v.worldToScreen(p);
            auto clip = v.viewProjection.apply(p);
            EXPECT_NEAR((clip[0] / clip[3] + 1) / 2 * float(s.w), px.x, 0.05f) << name(s);
            EXPECT_NEAR((1 - clip[1] / clip[3]) / 2 * float(s.h), px.y, 0.05f) << name(s);
        }
    }
    // Without a safe area the plain vertical field of view.
    Camera plain;
    plain.fieldOfView = 42;
    EXPECT_FLOAT_EQ(plain.lensFor(0.5f).fieldOfView, 42);
    EXPECT_FLOAT_EQ(plain.lensFor(0.5f).shift.x, 0);
}

TEST(CorridorView, BothFarGroundStripsWearTheTheme) {
    testing::Harness h;
    h.load(kGameSceneName, buildGameScene);
    h.step();
    WorldTileSpawner* spawner = WorldTileSpawner::instance.get();
    ASSERT_TRUE(spawner && spawner->templateToUse);
    const Rgba want = spawner->templateToUse->colFarGround;
    int strips = 0;
    for (const auto& tile : spawner->tilesList) {
        for (GameObject* pillar : {tile->top.get(), tile->bottom.get()}) {
            forEachActiveUnderground(*pillar, [&](Underground& u) {
                ++strips;
                Rgba got = u.color();
                EXPECT_FLOAT_EQ(got.r, want.r);
                EXPECT_FLOAT_EQ(got.g, want.g);
                EXPECT_FLOAT_EQ(got.b, want.b);
            });
        }
    }
    EXPECT_EQ(strips, 2 * spawner->tilesInWorld);
}

}  // namespace
}  // namespace tvk
