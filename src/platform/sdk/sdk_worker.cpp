#include "platform/sdk/sdk_worker.h"

namespace apex {

SdkWorker::SdkWorker() : thread_([this] { Run(); }) {}

SdkWorker::~SdkWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SdkWorker::After(float seconds, std::function<void()> task) {
    auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    {
        std::lock_guard lock(mutex_);
        tasks_.emplace(std::make_pair(due, sequence_++), std::move(task));
    }
    wake_.notify_all();
}

size_t SdkWorker::Waiting() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void SdkWorker::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (tasks_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto first = tasks_.begin();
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
