#pragma once
// Linear-interpolating playback of 16-bit interleaved frames at a rate (1 = as recorded).
#include <cstdint>

namespace apex {

// Writes `frames` frames from `src` starting at `cursor` (in source frames, advanced by `step`
// per output frame). A loop wraps to the start; otherwise the rest is silence. Returns the
// number of frames that came from the clip.
int Resample(const int16_t* src, int64_t srcFrames, int channels, double& cursor, double step, bool loop, int16_t* out,
             int frames);

}  // namespace apex
