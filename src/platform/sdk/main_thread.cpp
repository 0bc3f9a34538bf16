/*
 * A mutex-guarded list of closures carries work from the posting threads to the one that drains
 * it. Posting appends under the lock, and draining takes the whole list at once and runs it with
 * the lock released. A system registered once with the engine triggers the drain at FrameBegin.
 */
#include "platform/sdk/main_thread.h"

#include <atomic>
#include <thread>

#include "platform/core/engine_system.h"
#include "platform/core/log.h"

namespace apex {
namespace {
struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
    std::thread::id mainId;
    bool hasMain = false;
};
Queue& Q() {
    static Queue q;
    return q;
}

class DrainSystem : public EngineSystem {
public:
    void FrameBegin() override { MainThread::Drain(); }
};
}  // namespace

void MainThread::Post(std::function<void()> task) {
    std::lock_guard lock(Q().mutex);
    Q().tasks.push_back(std::move(task));
}

bool MainThread::IsMainThread() {
    std::lock_guard lock(Q().mutex);
    return Q().hasMain && Q().mainId == std::this_thread::get_id();
}

void MainThread::AdoptCurrentThread() {
    std::lock_guard lock(Q().mutex);
    Q().mainId = std::this_thread::get_id();
    Q().hasMain = true;
}

int MainThread::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(Q().mutex);
        // If no thread was adopted earlier, the first drain claims its own; until then
        // IsMainThread is false on every thread.
        if (!Q().hasMain) {
            Q().mainId = std::this_thread::get_id();
            Q().hasMain = true;
        }
        // Tasks run after the lock is gone because they may call Post or Pending, which take the
        // same non-recursive mutex. If A and B are queued and A posts C, this drain returns 2 and
        // C stays queued.
        batch.swap(Q().tasks);
    }
    for (auto& t : batch) {
        // One faulty notice handler must not take the others (or the frame) down with it.
        try {
            t();
        } catch (const std::exception& e) {
            Log::Error("SDK notice handler failed: ", e.what());
        }
    }
    return static_cast<int>(batch.size());
}

size_t MainThread::Pending() {
    std::lock_guard lock(Q().mutex);
    return Q().tasks.size();
}

void MainThread::Install() {
    static DrainSystem system;
    static bool added = false;
    if (!added) {
        Systems::Add(&system);
        added = true;
    }
}

void MainThread::Clear() {
    std::lock_guard lock(Q().mutex);
    Q().tasks.clear();
}

}  // namespace apex
