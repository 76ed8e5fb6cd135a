#include "player/player_controller.h"

#include "audio/sounds_manager.h"
#include "game/game_events_collection.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/physics/joints.h"
#include "platform/physics/rigidbody.h"
#include "player/hook.h"

namespace tvk {

Ref<PlayerController> PlayerController::instance;

namespace {
// Up and forward; scaled by the step and 100, it flies at (50, 100) units per second.
constexpr Vec3 kHookDirection{0.5f, 1, 0};
constexpr Vec3 kPush{0.2f, 0, 0};
}  // namespace

void PlayerController::onCreate() {
    rigid = gameObject().getComponent<Rigidbody>();
    instance = this;
}

// A reloaded or copied ball never starts on a joint left from before.
void PlayerController::onStart() {
    AttachHook(false);
}

void PlayerController::onPhysicsStep() {
    const Pointer& touch = engine().input().pointer();

    // Until the run is started the ball stays as the scene holds it; the touch that opens
    // the gate also fires in this same step.
    if (!gameStart) {
        GameEventsCollection* events = GameEventsCollection::instance.get();
        if (!touch.down || !events || !events->GameStarted) return;
        gameStart = true;
    }

    if (!hooked && !touch.held) hookToBall();

    if (touch.held) {
        if (!hooked) {
            if (!canUseHook) return;
            Shot();
        }
        // A catch is only reported after this callback, so pushing starts a step later.
        if (hooked) Hold();
    } else {
        if (Rigidbody* body = rigid.get()) {
            Vec3 v = body->velocity();
            if (v.x > maxVel) body->setVelocity({maxVel, v.y, v.z});
        }
        if (hooked) Remove();
    }
}

void PlayerController::hookToBall() {
    if (Hook* hook = Hook::current.get()) hook->gameObject().setPosition(gameObject().position());
    hookResting_ = true;
}

void PlayerController::remapRefs(const RefMap& map) {
    hookRigid.remap(map);
    joint.remap(map);
    rigid.remap(map);
}

void PlayerController::AttachHook(bool value) {
    if (value) {
        hookResting_ = false;
        // The hook reports every step it stays in contact: only the first one makes the
        // joint and the sound.
        if (!joint) {
            joint = gameObject().addComponent<FixedJoint>();
            if (SoundsManager* sounds = SoundsManager::instance.get()) {
                const Rigidbody* body = rigid.get();
                sounds->PlaySwoosh(body ? body->velocity().length() : 0.f);
            }
        }
        if (Rigidbody* anchor = hookRigid.get()) joint->setConnectedBody(anchor);
    } else if (FixedJoint* j = joint.get()) {
        // At once, so the ball flies free in this very step.
        engine().destroyComponent(j);
        joint = nullptr;
    }
    hooked = value;
}

void PlayerController::Shot() {
    Hook* hook = Hook::current.get();
    if (!hook) return;
    hookResting_ = false;
    GameObject& o = hook->gameObject();
    o.setPosition(o.position() + kHookDirection * engine().time().deltaTime() * 100.f);
}

void PlayerController::Hold() {
    if (Rigidbody* body = rigid.get()) body->setVelocity(body->velocity() + kPush);
}

void PlayerController::Remove() {
    AttachHook(false);
    // One cool-down at a time.
    if (canUseHook) startRoutine(waitForHook());
}

Routine PlayerController::waitForHook() {
    canUseHook = false;
    hookToBall();
    co_await waitPhysicsStep();
    co_await waitPhysicsStep();
    canUseHook = true;
}

}  // namespace tvk
