#include "platform/engine/routine.h"

#include <algorithm>

namespace tvk {
namespace {

// Free lists of routine frames by size, in steps of 64 bytes; larger frames use the heap.
constexpr std::size_t kStep = 64;
constexpr std::size_t kBuckets = 32;

struct FreeFrame {
    FreeFrame* next;
};

FreeFrame*& bucket(std::size_t index) {
    static FreeFrame* lists[kBuckets] = {};
    return lists[index];
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    // Rounds up to whole steps: 100 bytes gives index 2, a 128-byte block. From 1985 bytes the
    // index is 32 and the heap serves directly. The delete below must compute the same index.
    std::size_t index = (size + kStep - 1) / kStep;
    if (index >= kBuckets) return ::operator new(size);
    if (FreeFrame* f = bucket(index)) {
        bucket(index) = f->next;
        return f;
    }
    // The full step is allocated, not just `size`, because any frame of this bucket may reuse the
    // block later.
    return ::operator new(index* kStep);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    std::size_t index = (size + kStep - 1) / kStep;
    if (index >= kBuckets) {
        ::operator delete(p);
        return;
    }
    auto* f = static_cast<FreeFrame*>(p);
    f->next = bucket(index);
    bucket(index) = f;
}

Scheduler::~Scheduler() {
    for (Record& r : records_) {
        if (r.live && r.handle) r.handle.destroy();
    }
}

RoutineId Scheduler::start(Component* owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[index];
    r.handle = h;
    r.owner = owner;
    r.kind = WaitKind::None;
    r.live = true;
    r.running = false;
    r.stopRequested = false;
    h.promise().scheduler = this;
    h.promise().record = index;
    ++active_;
    // Taken before the run: a routine that ends without waiting releases its record, and this id
    // then correctly reads as ended. `r` may also dangle after the run.
    RoutineId id{index, r.generation};
    run(index);
    return id;
}

void Scheduler::run(uint32_t index) {
    // The handle is copied out: starting another routine may grow the record vector.
    Routine::Handle h = records_[index].handle;
    records_[index].running = true;
    records_[index].kind = WaitKind::None;
    h.resume();
    Record& r = records_[index];
    r.running = false;
    if (h.done() || r.stopRequested) release(index);
}

void Scheduler::release(uint32_t index) {
    Record& r = records_[index];
    if (!r.live) return;
    Routine::Handle h = r.handle;
    r.live = false;
    r.handle = {};
    r.owner = nullptr;
    r.kind = WaitKind::None;
    ++r.generation;
    --active_;
    free_.push_back(index);
    // Comes last because destructors of the coroutine's locals may call back into the scheduler,
    // which by now sees the record as ended.
    h.destroy();
}

void Scheduler::stop(RoutineId id) {
    if (!running(id)) return;
    Record& r = records_[id.index];
    if (r.running) {
        r.stopRequested = true;  // ends when it next waits
    } else {
        release(id.index);
    }
}

void Scheduler::stopAllOf(const Component* owner) {
    for (uint32_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (!r.live || r.owner != owner) continue;
        if (r.running) {
            // A routine stopping its own component is still executing, so its frame can't be
            // destroyed here; `run` releases it once control returns.
            r.stopRequested = true;
        } else {
            release(i);
        }
    }
}

bool Scheduler::running(RoutineId id) const {
    return id.index < records_.size() && records_[id.index].live &&
           records_[id.index].generation == id.generation;
}

bool Scheduler::ready(const Record& r) const {
    switch (r.kind) {
        case WaitKind::Seconds:
            return *gameTime_ >= r.until;
        case WaitKind::Routine:
            // An empty id has generation 0, which no record carries, so waiting on it ends at the
            // next frame pass.
            return !running(r.waitFor);
        default:
            return true;
    }
}

void Scheduler::resume(WaitKind kind) {
    resumePass(passOf(kind));
}

void Scheduler::resumeFramePass() {
    resumePass(kFramePass);
}

void Scheduler::resumePass(Pass which) {
    uint64_t pass = pass_++;
    if (which == kNoPass) return;
    // In the order of the records, as a walk of all of them would take them. Waits
    // registered from here on (this pass's routines waiting again) go to a fresh list and
    // are served by the next pass.
    serving_.clear();
    serving_.swap(waiting_[which]);
    std::sort(serving_.begin(), serving_.end());
    serving_.erase(std::unique(serving_.begin(), serving_.end()), serving_.end());
    // A routine resumed here may start others, whose waits land on the lists: walk a copy.
    std::vector<uint32_t> serving = std::move(serving_);
    for (uint32_t i : serving) {
        Record& r = records_[i];
        if (!r.live || passOf(r.kind) != which) continue;
        if (r.running || r.registeredPass > pass || !ready(r)) {
            waiting_[which].push_back(i);  // still waiting
            continue;
        }
        run(i);
    }
    serving.clear();
    serving_ = std::move(serving);
}

}  // namespace tvk
