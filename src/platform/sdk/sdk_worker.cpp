/*
 * One thread runs queued closures in order of due time, measured by the steady clock or by a frame
 * counter that Tick advances. Tasks run with the mutex released, so they may queue more work. In
 * frame mode two condition variables pass control back and forth: wake_ rouses the worker, and
 * done_ releases the ticking thread once nothing due is left.
 */
#include "platform/sdk/sdk_worker.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/device.h"

namespace apex {
namespace {
std::atomic<bool> gFrames{false};
}  // namespace

void SdkWorker::CountInFrames(bool on) { gFrames = on; }
bool SdkWorker::countsInFrames() { return gFrames; }

// The mode is copied here, so a later CountInFrames does not affect this worker. thread_ is
// declared last, which means the other members exist before Run starts.
SdkWorker::SdkWorker() : framed_(gFrames), thread_([this] { Run(); }) {
    if (framed_) Systems::Add(this);
}

SdkWorker::~SdkWorker() {
    if (framed_) Systems::Remove(this);
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the worker cannot miss it between testing stop_ and starting to
        // wait. The join below lets a task already running finish.
        stop_ = true;
    }
    wake_.notify_all();
    done_.notify_all();
    thread_.join();
}

void SdkWorker::After(float seconds, std::function<void()> task) {
    if (framed_) {
        // A delay becomes whole frames, at least one: no delay runs at the next frame.
        const double frames =
            std::ceil(std::max(0.0, static_cast<double>(seconds)) * std::max(1, Device::targetFrameRate()) - 1e-6);
        // The 1e-6 taken off above absorbs float error: 0.1f at 60 frames a second gives slightly
        // more than 6, which would round up to 7. The upper clamp keeps the conversion to an
        // integer in range.
        const uint64_t wait = static_cast<uint64_t>(std::clamp(frames, 1.0, 1e12));
        std::lock_guard lock(mutex_);
        frameTasks_.emplace(std::make_pair(frame_ + wait, sequence_++), std::move(task));
        return;
    }
    auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    {
        std::lock_guard lock(mutex_);
        tasks_.emplace(std::make_pair(due, sequence_++), std::move(task));
    }
    wake_.notify_all();
}

size_t SdkWorker::Waiting() const {
    std::lock_guard lock(mutex_);
    // Only the frame loop sets running_, so in clock mode a task in progress is not counted.
    return tasks_.size() + frameTasks_.size() + (running_ ? 1 : 0);
}

// The caller must hold mutex_. Keys sort by due frame, so the first entry decides.
bool SdkWorker::FrameTaskDue() const { return !frameTasks_.empty() && frameTasks_.begin()->first.first <= frame_; }

void SdkWorker::Tick() {
    // A tick made by a task would wait for that same task to end, so the worker thread returns at
    // once.
    if (!framed_ || IsWorkerThread()) return;
    std::unique_lock lock(mutex_);
    ++frame_;
    wake_.notify_all();
    // Tasks that come due meanwhile (one posting another) run in this frame too.
    done_.wait(lock, [this] { return stop_ || (!running_ && !FrameTaskDue()); });
}

void SdkWorker::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (framed_) {
            if (!FrameTaskDue()) {
                done_.notify_all();
                wake_.wait(lock);
                continue;
            }
            auto first = frameTasks_.begin();
            auto task = std::move(first->second);
            frameTasks_.erase(first);
            // Stays set while the lock is released, so Tick does not take an emptied queue for
            // finished work.
            running_ = true;
            lock.unlock();
            task();
            lock.lock();
            running_ = false;
            continue;
        }
        if (tasks_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto first = tasks_.begin();
        // After the wait the loop looks again from the start, since a task posted meanwhile may be
        // due sooner.
        if (first->first.first > Clock::now()) {
            wake_.wait_until(lock, first->first.first);
            continue;
        }
        auto task = std::move(first->second);
        tasks_.erase(first);
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace apex
