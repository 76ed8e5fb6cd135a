#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/frame_clock.h"
#include "platform/engine/frame_polled.h"
#include "platform/engine/game_object.h"
#include "platform/engine/routine.h"
#include "platform/engine/time.h"
#include "platform/engine/trace.h"
#include "platform/input/input.h"

namespace tvk {

class Log;
class Random;
class PrefsStore;
class Clock;
class Localization;

// A subsystem stepped by the frame loop: physics runs inside each physics step.
class PhysicsSystem {
  public:
    virtual ~PhysicsSystem() = default;
    // Moves the world one step and reports trigger contacts.
    virtual void step(float dt) = 0;
    // An object is going away: drop anything that points at it.
    virtual void forget(GameObject& /*object*/) {}
    // After the frame's steps: place what is drawn between steps, `fraction` into the next.
    virtual void interpolate(float /*fraction*/) {}
};

// Draws a frame; the null device draws nothing.
class FrameRenderer {
  public:
    virtual ~FrameRenderer() = default;
    virtual void render(Engine& engine) = 0;
};

// The services a component may reach. The app or the test harness fills them in: the
// runtime's own as the fields below, and each outside one, whatever the game talks to beyond
// the runtime, by providing its backend under the interface's type, `provide<I>(&backend)`,
// for components to find as `find<I>()`.
struct Services {
    Log* log = nullptr;
    // The run's own stream: every draw that shapes the corridor or the ball.
    Random* random = nullptr;
    // Every other draw (rewards, looks), so that nothing shown between or inside runs
    // changes a run; `random` stands in when none is given.
    Random* sideRandom = nullptr;
    PrefsStore* prefs = nullptr;
    Clock* clock = nullptr;
    Localization* localization = nullptr;

    // `service` is what `find<T>()` answers from now on; null takes T's away. The type is
    // named, never deduced, so a backend is found under its interface and not its own class.
    // A service that polls (`FramePolled`) is polled every frame while provided, the services
    // in the order they were first provided.
    template <class T>
    void provide(std::type_identity_t<T>* service) {
        FramePolled* polled = nullptr;
        if constexpr (std::is_base_of_v<FramePolled, T>) polled = service;
        put(&kServiceKey<T>, service, polled);
    }
    // The T provided; null when none is, which means that service is not there at all.
    template <class T>
    T* find() const {
        return static_cast<T*>(get(&kServiceKey<T>));
    }

    // The device language as its English name ("English", "ChineseSimplified", ...).
    std::string deviceLanguage = "English";
    // How the device writes the decimals of a number for the player ("." or ","); only the
    // labels a player reads use it, never the stored or traced numbers.
    std::string decimalSeparator = ".";
    // Polls every provided service that polls.
    void pollAll() const;

  private:
    // One address per type, the same in every translation unit: a key without type info.
    template <class T>
    static constexpr char kServiceKey = 0;
    using Key = const void*;

    struct Outside {
        Key key;
        void* service;
        FramePolled* polled;
    };
    void put(Key key, void* service, FramePolled* polled);
    void* get(Key key) const;

    std::vector<Outside> outside_;
};

using SceneBuilder = std::function<void(Engine&)>;

// Sees each frame as it begins, once the input is sampled and the services polled, before
// game time advances: a recording reads the frame's game time and pointer here, a playback
// puts its own in their place.
class FrameTap {
  public:
    virtual ~FrameTap() = default;
    virtual void frameBegins(float& frameDelta) = 0;
};

// Owns the scene and runs the frame loop.
class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- objects ---
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // A template is never live: it only serves as the source of copies.
    GameObject* createTemplate(std::string name);
    // Copies an object with its subtree; references inside the subtree point into the copy.
    GameObject* copy(const GameObject& source, GameObject* parent = nullptr);
    GameObject* copy(const GameObject& source, Vec3 position, Quat rotation,
                     GameObject* parent = nullptr);
    // Destroyed at once: callbacks run and references read empty; memory goes at frame end.
    void destroy(GameObject* object);
    void destroyAtEndOfFrame(GameObject* object);
    void destroyAfter(GameObject* object, double gameSeconds);
    void destroyComponent(Component* component);
    void keepAcrossLoads(GameObject* object);

    GameObject* find(std::string_view name) const;
    // As `find`, but only among the objects made after the first `made` (an `objectsMade`
    // figure): for a caller that found none among the older ones.
    GameObject* findMadeAfter(std::string_view name, uint64_t made) const;
    std::vector<GameObject*> findAll(std::string_view name) const;
    const std::vector<GameObject*>& objects() const { return objects_; }
    size_t liveObjectCount() const { return liveObjects_; }
    // Objects made since the engine started, copies and templates included.
    uint64_t objectsMade() const { return objectsMade_; }

    // --- scenes ---
    // Outside a frame the scene is built at once; inside one, at the end of the frame.
    void loadScene(std::string name, SceneBuilder builder);
    void reloadScene();
    // Destroys every object, survivors included.
    void shutdown();
    const std::string& sceneName() const { return sceneName_; }
    bool loading() const { return loading_; }

    // --- the frame loop ---
    void runFrame();
    void runFrames(int n) {
        for (int i = 0; i < n; ++i)
            runFrame();
    }

    // --- time ---
    const GameTime& time() const { return time_; }
    void setTimeScale(float scale);
    // A hit-stop: for the next `realSeconds` of real time game time runs at `factor` (0 to
    // 1) of its pace on top of the time scale; the frames go on, each with that much less
    // game time. A call while one lasts keeps the longer and the slower of the two.
    void slowDown(float factor, double realSeconds);
    void setTargetFrameRate(int fps) { time_.targetFrameRate = fps; }
    void setFrameClock(FrameClock* clock) { clock_ = clock; }
    // Game time not yet spent on physics steps, in game seconds.
    double physicsAccumulator() const { return accumulator_; }
    // Sets the game clock where a recorded run had it: since launch, and towards the next step.
    void restoreClock(double gameTime, double accumulator) {
        time_.time = gameTime;
        accumulator_ = accumulator;
    }
    void setFrameTap(FrameTap* tap) { tap_ = tap; }
    FrameTap* frameTap() const { return tap_; }

    // --- routines ---
    Scheduler& scheduler() { return scheduler_; }

    // --- input ---
    Input& input() { return input_; }
    void setInputDevice(InputDevice* device) { inputDevice_ = device; }

    // --- subsystems and services ---
    void setPhysics(std::unique_ptr<PhysicsSystem> physics);
    PhysicsSystem* physics() const { return physics_.get(); }
    void setRenderer(FrameRenderer* renderer) { renderer_ = renderer; }
    // Whether frames are drawn; headless, what only shows need not be worked out.
    bool drawing() const { return renderer_ != nullptr; }
    Services& services() { return services_; }
    Log& log() const;
    Random& random() const;
    Random& sideRandom() const;
    PrefsStore& prefs() const;

    void setTrace(Trace* trace) { trace_ = trace; }
    bool tracing() const { return trace_ != nullptr; }
    void trace(std::string_view ev, nlohmann::json fields) {
        if (trace_) trace_->emit(ev, std::move(fields));
    }

    // Called by objects and components; not for game code.
    void onComponentAttached(Component& c);
    void onActiveChanged(GameObject& o);
    void createComponent(Component& c);
    void enableComponent(Component& c);
    void disableComponent(Component& c);

  private:
    struct Delayed {
        Ref<GameObject> object;
        double due;
    };

    struct Placement {
        Vec3 position;
        Quat rotation;
    };
    GameObject* copyPlaced(const GameObject& source, GameObject* parent, const Placement* at);
    GameObject* cloneTree(const GameObject& source, GameObject* parent, RefMap& map,
                          std::vector<GameObject*>& made);
    void destroyTree(GameObject& o);
    void runStarts();
    void physicsStep();
    void endOfFrame();
    void buildScene();
    void collectGarbage(bool compactAll = false);
    void compactLists();
    void forgetComponent(Component& c);

    GameTime time_;
    double accumulator_ = 0;
    double slowLeft_ = 0;  // real seconds
    double slowFactor_ = 1;
    Scheduler scheduler_{&time_.time};
    Input input_;
    InputDevice* inputDevice_ = nullptr;
    FixedFrameClock defaultClock_;
    FrameClock* clock_ = &defaultClock_;
    FrameTap* tap_ = nullptr;
    std::unique_ptr<PhysicsSystem> physics_;
    FrameRenderer* renderer_ = nullptr;
    Services services_;
    Trace* trace_ = nullptr;

    std::vector<GameObject*> objects_;  // every live object, in creation order
    std::vector<std::unique_ptr<GameObject>> owned_;
    // Created components that have a frame or a physics hook, in creation order.
    std::vector<Component*> frameList_;
    std::vector<Component*> physicsList_;
    size_t liveObjects_ = 0;
    uint64_t objectsMade_ = 0;
    std::vector<Ref<Component>> pendingStart_;
    bool startsWaiting_ = false;  // a component was created or enabled since the last look
    std::vector<Ref<GameObject>> endOfFrameDestroy_;
    std::vector<Delayed> delayedDestroy_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    // Empty entries left in the object and hook lists by what was destroyed.
    size_t holes_ = 0;
    static constexpr size_t kHolesBeforeCompacting = 64;

    std::string sceneName_;
    SceneBuilder builder_;
    bool loadPending_ = false;
    bool loading_ = false;
    bool inFrame_ = false;
};

}  // namespace tvk
