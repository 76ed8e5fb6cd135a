#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace tvk {

class Component;
class Scheduler;

// Identifies a started routine; stays valid (and reads as ended) after it is gone.
struct RoutineId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
};

enum class WaitKind : uint8_t { None, Frame, EndOfFrame, PhysicsStep, Seconds, Routine };

// A stepped routine: a coroutine that a component starts and the frame loop resumes.
class Routine {
  public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        uint32_t record = 0;

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        // Routine frames come from a recycling pool, so starting one in a steady frame
        // does not reach the heap once the pool has warmed up.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

// What a routine waits for; `co_await` one of the helpers below.
struct Wait {
    WaitKind kind;
    double seconds = 0;
    RoutineId routine{};

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

inline Wait waitFrame() {
    return {WaitKind::Frame};
}
inline Wait waitEndOfFrame() {
    return {WaitKind::EndOfFrame};
}
inline Wait waitPhysicsStep() {
    return {WaitKind::PhysicsStep};
}
// Seconds of game time: stands still while the time scale is 0.
inline Wait waitSeconds(double s) {
    return {WaitKind::Seconds, s};
}
inline Wait waitRoutine(RoutineId id) {
    return {WaitKind::Routine, 0, id};
}

// Runs every routine of the engine. Records are reused, so a steady frame allocates nothing.
class Scheduler {
  public:
    explicit Scheduler(const double* gameTime) : gameTime_(gameTime) {}
    ~Scheduler();

    // Runs the routine at once up to its first wait.
    RoutineId start(Component* owner, Routine routine);
    void stop(RoutineId id);
    void stopAllOf(const Component* owner);
    bool running(RoutineId id) const;

    // Resumes the routines whose wait of this kind is over.
    void resume(WaitKind kind);
    // Frame, seconds and routine waits are all resumed in the frame pass.
    void resumeFramePass();

    size_t activeCount() const { return active_; }

    void suspendOn(uint32_t record, const Wait& wait);

  private:
    struct Record {
        Routine::Handle handle;
        const Component* owner = nullptr;
        uint32_t generation = 1;
        WaitKind kind = WaitKind::None;
        double until = 0;
        RoutineId waitFor{};
        uint64_t registeredPass = 0;
        bool live = false;
        bool running = false;
        bool stopRequested = false;
    };

    // The passes that serve a wait: one physics step, the end of the frame, and the frame
    // pass (a frame, seconds or another routine).
    enum Pass : uint8_t { kStepPass, kEndOfFramePass, kFramePass, kPassCount, kNoPass };
    static Pass passOf(WaitKind kind);

    void run(uint32_t index);
    void release(uint32_t index);
    bool ready(const Record& r) const;
    void resumePass(Pass which);

    const double* gameTime_;
    std::vector<Record> records_;
    // Per pass, the records that may be waiting for it, in no order, perhaps twice, perhaps
    // no longer: a pass looks at these alone instead of every record.
    std::vector<uint32_t> waiting_[kPassCount];
    std::vector<uint32_t> serving_;
    std::vector<uint32_t> free_;
    uint64_t pass_ = 1;
    size_t active_ = 0;
};

// Inline: every wait of every routine comes here.
inline void Wait::await_suspend(Routine::Handle h) const noexcept {
    h.promise().scheduler->suspendOn(h.promise().record, *this);
}

inline void Scheduler::suspendOn(uint32_t index, const Wait& wait) {
    Record& r = records_[index];
    r.kind = wait.kind;
    r.until = *gameTime_ + wait.seconds;
    r.waitFor = wait.routine;
    // A wait registered during a pass is served by the next pass, never the same one.
    r.registeredPass = pass_;
    if (Pass which = passOf(wait.kind); which != kNoPass) waiting_[which].push_back(index);
}

inline Scheduler::Pass Scheduler::passOf(WaitKind kind) {
    switch (kind) {
        case WaitKind::PhysicsStep:
            return kStepPass;
        case WaitKind::EndOfFrame:
            return kEndOfFramePass;
        case WaitKind::Frame:
        case WaitKind::Seconds:
        case WaitKind::Routine:
            return kFramePass;
        default:
            return kNoPass;
    }
}

}  // namespace tvk
