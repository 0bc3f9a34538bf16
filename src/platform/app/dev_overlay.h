#pragma once
// Developer overlay, toggled by F3: frames per second and the last log lines, drawn through
// Draw2D (layer 10000) with a small built-in bitmap font.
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

    // Tiny bitmap text (origin = top-left of the first line, pixels from bottom-left).
    static void DrawText(const std::string& text, Vector2 topLeft, float scale, Color color);
    static float TextWidth(const std::string& text, float scale);
    static float LineHeight(float scale) { return 10.f * scale; }
};

}  // namespace apex
