#pragma once
// SDK notices arrive on the SDK's own threads; game state may only change on the main thread.
// Anything may Post; the queue is drained once per frame at FrameBegin, in posting order.
#include <functional>
#include <mutex>
#include <vector>

namespace apex {

class MainThread {
public:
    static void Post(std::function<void()> task);  // any thread
    static bool IsMainThread();
    // Runs what has been posted so far (tasks posted meanwhile wait for the next drain).
    // Returns how many ran. Main thread only; FrameBegin calls it.
    static int Drain();
    static size_t Pending();
    // Called once on the thread that runs the game loop (done at start-up and by the first Drain).
    static void AdoptCurrentThread();
    // Puts the frame hook in place; safe to call repeatedly.
    static void Install();
    static void Clear();  // drops pending tasks (tests, shutdown)
};

}  // namespace apex
