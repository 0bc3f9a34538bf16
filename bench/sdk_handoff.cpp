// SDK hand-off and the video stand-in's per-frame cost.
#include <benchmark/benchmark.h>

#include <thread>

#include "platform/render/draw2d.h"
#include "platform/sdk/main_thread.h"
#include "platform/sdk/video_stand_in.h"

namespace {
using namespace apex;

// Notices posted from another thread, then drained as a frame does.
void BM_MainThreadPostAndDrain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    MainThread::AdoptCurrentThread();
    int handled = 0;
    for (auto _ : state) {
        std::thread t([&] {
            for (int i = 0; i < n; ++i) MainThread::Post([&handled] { ++handled; });
        });
        t.join();
        MainThread::Drain();
    }
    benchmark::DoNotOptimize(handled);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MainThreadPostAndDrain)->Arg(16)->Arg(256);

// Building the 2D list while the stand-in covers the screen.
void BM_StandInFrame(benchmark::State& state) {
    VideoStandIn standIn(15.f, 5.f, false);
    standIn.Play({});
    for (auto _ : state) {
        Draw2D::BuildFrame();
        benchmark::DoNotOptimize(Draw2D::vertices().data());
    }
    state.counters["vertices"] = static_cast<double>(Draw2D::vertices().size());
}
BENCHMARK(BM_StandInFrame);

}  // namespace
