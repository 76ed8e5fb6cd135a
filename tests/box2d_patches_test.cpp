// Our patches to Box2D (scripts/patches). Setting a static shape's new place in place
// (b2Body::SetFixtureShape) must leave the world stepping as destroying the shape and making
// it again would: the same broad-phase tree, the same contacts in the same order, the same
// bodies. Sensor contacts left untested (b2World::SetSensorContactTests) change no body.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tvk {
namespace {

constexpr int kShapes = 40;

uint32_t bitsOf(float f) {
    uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// A corridor of boxes and a few round triggers on one static body, and a sensor ball with a
// hinged body beside it flying along it.
struct Corridor {
    b2World world{b2Vec2(0, -9.81f)};
    b2Body* ground = nullptr;
    b2Body* ball = nullptr;
    std::vector<b2Fixture*> shapes;  // by the id in each shape's user data

    Corridor() {
        b2BodyDef def;
        ground = world.CreateBody(&def);
        for (int i = 0; i < kShapes; ++i)
            shapes.push_back(make(i, shapeAt(i, float(i) * 2)));
        def.type = b2_dynamicBody;
        def.position = {0, 3};
        def.linearVelocity = {12, 0};
        def.gravityScale = 0;
        ball = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.density = 1;
        fd.isSensor = true;
        ball->CreateFixture(&fd);
        def.position = {0, 6};
        def.gravityScale = 1;
        b2Body* swing = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.3f, 0.3f);
        fd.shape = &box;
        fd.isSensor = false;
        swing->CreateFixture(&fd);
        b2RevoluteJointDef hinge;
        hinge.Initialize(ground, swing, {1, 8});
        world.CreateJoint(&hinge);
    }

    struct Shape {
        b2PolygonShape box;
        b2CircleShape circle;
        const b2Shape* shape = nullptr;
    };
    // Every fifth shape a round trigger, the others boxes high and low in turn.
    static Shape shapeAt(int i, float x) {
        Shape s;
        if (i % 5 == 4) {
            s.circle.m_radius = 0.8f;
            s.circle.m_p = {x, 3};
            s.shape = &s.circle;
        } else {
            s.box.SetAsBox(0.5f, 2, {x, i % 2 ? 7.f : -2.f}, 0.1f * float(i % 3));
            s.shape = &s.box;
        }
        return s;
    }
    b2Fixture* make(int id, const Shape& s) {
        b2FixtureDef fd;
        fd.shape = s.shape;
        fd.density = 1;
        fd.friction = 0.6f;
        fd.isSensor = s.shape->GetType() == b2Shape::e_circle;
        fd.userData.pointer = uintptr_t(id + 1);
        return ground->CreateFixture(&fd);
    }
    static int idOf(const b2Fixture* f) {
        return int(const_cast<b2Fixture*>(f)->GetUserData().pointer) - 1;
    }

    // What the next steps depend on, written out so that two worlds compare as text.
    std::string state() const {
        std::string out;
        auto add = [&out](auto v) { out += std::to_string(v) + ' '; };
        const b2World& w = world;
        add(w.GetProxyCount());
        add(w.GetTreeHeight());
        add(w.GetTreeBalance());
        add(bitsOf(w.GetTreeQuality()));
        for (const b2Contact* c = w.GetContactList(); c; c = c->GetNext()) {
            add(idOf(c->GetFixtureA()));
            add(idOf(c->GetFixtureB()));
            add(int(c->IsTouching()));
        }
        // The broad-phase's tree, in the order a query walks it.
        struct Walk final : b2QueryCallback {
            std::string* out;
            bool ReportFixture(b2Fixture* f) override {
                *out += std::to_string(idOf(f)) + ' ';
                return true;
            }
        } walk;
        walk.out = &out;
        b2AABB all;
        all.lowerBound = {-1e4f, -1e4f};
        all.upperBound = {1e4f, 1e4f};
        out += "| ";
        w.QueryAABB(&walk, all);
        out += "| ";
        for (const b2Body* b = w.GetBodyList(); b; b = b->GetNext()) {
            add(bitsOf(b->GetPosition().x));
            add(bitsOf(b->GetPosition().y));
            add(bitsOf(b->GetAngle()));
            add(bitsOf(b->GetLinearVelocity().x));
        }
        return out;
    }
};

TEST(FixtureShapeTest, AShapeSetInPlaceStepsAsOneMadeAgain) {
    Corridor remade, inPlace;
    ASSERT_EQ(remade.state(), inPlace.state());
    int front = kShapes;
    int touching = 0, moved = 0;
    for (int step = 0; step < 400; ++step) {
        // The shape furthest behind goes to the front once the ball has passed it, as a
        // corridor's recycled tile does; the ball meets each at its new place.
        int id = front % kShapes;
        if (float(front - kShapes) * 2 < inPlace.ball->GetPosition().x - 2) {
            Corridor::Shape s = Corridor::shapeAt(id, float(front) * 2);
            b2Fixture*& old = remade.shapes[size_t(id)];
            remade.ground->DestroyFixture(old);
            old = remade.make(id, s);
            ASSERT_TRUE(inPlace.ground->SetFixtureShape(inPlace.shapes[size_t(id)], s.shape));
            ++front;
            ++moved;
        }
        remade.world.Step(0.02f, 8, 3);
        inPlace.world.Step(0.02f, 8, 3);
        ASSERT_EQ(remade.state(), inPlace.state()) << "after step " << step;
        touching += inPlace.world.GetContactCount();
    }
    // The ball went along the shapes that were moved and met some of them.
    EXPECT_GT(inPlace.ball->GetPosition().x, 50.f);
    EXPECT_GT(touching, 100);
    EXPECT_GT(moved, 20);
}

TEST(FixtureShapeTest, AShapeOfAnotherTypeIsRefusedAndNothingChanges) {
    Corridor c;
    c.world.Step(0.02f, 8, 3);
    std::string before = c.state();
    b2Fixture* box = c.shapes[0];
    b2CircleShape circle;
    circle.m_radius = 1;
    EXPECT_FALSE(c.ground->SetFixtureShape(box, &circle));
    b2EdgeShape edge;
    edge.SetTwoSided({0, 0}, {1, 0});
    EXPECT_FALSE(c.ground->SetFixtureShape(box, &edge));
    EXPECT_EQ(box->GetType(), b2Shape::e_polygon);
    EXPECT_EQ(c.state(), before);
}

// Counts what the contact listener hears.
struct Heard final : b2ContactListener {
    int begins = 0, ends = 0;
    void BeginContact(b2Contact*) override { ++begins; }
    void EndContact(b2Contact*) override { ++ends; }
};

TEST(SensorContactTest, UntestedSensorContactsAreKeptButNeverTouchingAndMoveNoBody) {
    Corridor tested, untested;
    Heard heardTested, heardUntested;
    tested.world.SetContactListener(&heardTested);
    untested.world.SetContactListener(&heardUntested);
    EXPECT_TRUE(tested.world.GetSensorContactTests());
    untested.world.SetSensorContactTests(false);
    EXPECT_FALSE(untested.world.GetSensorContactTests());
    int sensorContacts = 0, touchingUntested = 0;
    for (int step = 0; step < 300; ++step) {
        tested.world.Step(0.02f, 8, 3);
        untested.world.Step(0.02f, 8, 3);
        for (b2Contact* c = untested.world.GetContactList(); c; c = c->GetNext()) {
            if (!c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor()) continue;
            ++sensorContacts;
            touchingUntested += c->IsTouching();
        }
        // The same contacts, and the bodies where they would be.
        ASSERT_EQ(tested.world.GetContactCount(), untested.world.GetContactCount()) << step;
        for (b2Body *a = tested.world.GetBodyList(), *b = untested.world.GetBodyList(); a && b;
             a = a->GetNext(), b = b->GetNext()) {
            ASSERT_EQ(bitsOf(a->GetPosition().x), bitsOf(b->GetPosition().x)) << step;
            ASSERT_EQ(bitsOf(a->GetPosition().y), bitsOf(b->GetPosition().y)) << step;
            ASSERT_EQ(bitsOf(a->GetAngle()), bitsOf(b->GetAngle())) << step;
        }
    }
    EXPECT_GT(sensorContacts, 50);
    EXPECT_EQ(touchingUntested, 0);
    // The ball's meetings with the round triggers are heard only where they are tested.
    EXPECT_GT(heardTested.begins, heardUntested.begins);
}

}  // namespace
}  // namespace tvk
