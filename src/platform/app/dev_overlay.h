#pragma once
// Developer overlay, toggled by F3: frames per second, the median and 99th-percentile frame time
// of the last few seconds, and the last log lines, drawn through
// Draw2D (layer 10000) with a small built-in bitmap font.
#include <cstddef>
#include <string>

#include "platform/core/math.h"

namespace apex {

class DevOverlay {
public:
    static void Install();  // once; safe to call again
    static void Uninstall();
    static bool visible();
    static void SetVisible(bool on);
    static float fps();  // over the last second of frames
    // Frame times over the last kTimedFrames frames, in ms (the sorted frame at 50 % and 99 %).
    static float medianMs();
    static float p99Ms();
    static constexpr size_t kTimedFrames = 300;

    // Tiny bitmap text (origin = top-left of the first line, pixels from bottom-left).
    static void DrawText(const std::string& text, Vector2 topLeft, float scale, Color color);
    static float TextWidth(const std::string& text, float scale);
    static float LineHeight(float scale) { return 10.f * scale; }
};

}  // namespace apex
