// Cost of the pitch resampler per mixer buffer and of the silent clock per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/resample.h"

namespace {

void BM_ResampleStereoBuffer(benchmark::State& state) {
    // One second of stereo at 44100 Hz, 88200 interleaved samples.
    std::vector<int16_t> src(44100 * 2);
    // A sawtooth between -1000 and 999. The subtraction wraps in size_t and the cast to int16_t
    // brings the sign back: i = 1 gives 37 - 1000, stored as -963.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<int16_t>((i * 37) % 2000 - 1000);
    std::vector<int16_t> out(1024 * 2);
    double cursor = 0;
    // The argument is the pitch in percent, so Arg(70) runs at 0.7.
    const double pitch = static_cast<double>(state.range(0)) / 100.0;
    for (auto _ : state) {
        apex::Resample(src.data(), 44100, 2, cursor, pitch, true, out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are output frames: 1024 per pass, though out holds 2048 samples.
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_ResampleStereoBuffer)->Arg(70)->Arg(100)->Arg(200);

void BM_SilentClockFrame(benchmark::State& state) {
    auto backend = apex::Audio::CreateSilentBackend();
    auto clip = apex::AudioClip::FromFile("engine", std::string(APEX_SOURCE_DIR) + "/assets/audio/engine.ogg");
    // The last argument differs per voice, from 1.00 up to 1.63 with 64 voices.
    for (int i = 0; i < state.range(0); ++i) backend->Play(backend->CreateVoice(), clip, true, 1.f, 1.f + i * 0.01f);
    for (auto _ : state) backend->Advance(1.f / 45);
}
BENCHMARK(BM_SilentClockFrame)->Arg(8)->Arg(64);

}  // namespace
