#pragma once
// One background thread that runs timed tasks: the local SDKs deliver their notices from it,
// as a phone SDK does from its own threads.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace apex {

class SdkWorker {
public:
    SdkWorker();
    ~SdkWorker();  // finishes nothing that is still waiting
    SdkWorker(const SdkWorker&) = delete;
    SdkWorker& operator=(const SdkWorker&) = delete;

    void After(float seconds, std::function<void()> task);
    void Now(std::function<void()> task) { After(0, std::move(task)); }
    bool IsWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    size_t Waiting() const;

private:
    using Clock = std::chrono::steady_clock;
    void Run();
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<std::pair<Clock::time_point, uint64_t>, std::function<void()>> tasks_;
    uint64_t sequence_ = 0;  // keeps tasks due at the same moment in posting order
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace apex
