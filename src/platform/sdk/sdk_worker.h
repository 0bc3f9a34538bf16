#pragma once
// One background thread that runs timed tasks: the local SDKs deliver their notices from it,
// as a phone SDK does from its own threads. Headless runs count the delays in frames instead of
// wall-clock time, so a seeded run repeats exactly.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/engine_system.h"

namespace apex {

class SdkWorker : private EngineSystem {
public:
    // Workers made after this count delays in frames of the target frame rate (headless).
    static void CountInFrames(bool on);
    static bool countsInFrames();

    SdkWorker();
    ~SdkWorker() override;  // finishes nothing that is still waiting
    SdkWorker(const SdkWorker&) = delete;
    SdkWorker& operator=(const SdkWorker&) = delete;

    void After(float seconds, std::function<void()> task);
    void Now(std::function<void()> task) { After(0, std::move(task)); }
    bool IsWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    size_t Waiting() const;
    bool framed() const { return framed_; }
    // Frame mode: one frame passes; what is due runs on the worker thread before this returns.
    void Tick();

private:
    using Clock = std::chrono::steady_clock;
    void Run();
    void FrameBegin() override { Tick(); }
    bool FrameTaskDue() const;
    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::multimap<std::pair<Clock::time_point, uint64_t>, std::function<void()>> tasks_;
    std::multimap<std::pair<uint64_t, uint64_t>, std::function<void()>> frameTasks_;  // (due frame, order)
    uint64_t sequence_ = 0;  // keeps tasks due at the same moment in posting order
    uint64_t frame_ = 0;     // frames ticked so far
    bool running_ = false;   // a frame task is executing
    bool stop_ = false;
    const bool framed_;
    std::thread thread_;
};

}  // namespace apex
