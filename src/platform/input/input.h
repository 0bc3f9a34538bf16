#pragma once
// Device input as the game reads it: keys, touches (the mouse is one touch) and acceleration.
// Backends (SDL, scripted) feed it; edges are latched once per frame.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace apex {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, origin bottom-left
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Key names are SDL's ("Left", "Right", "Up", "Down", "Space", "Escape", "A", "F3", ...).
    // "Escape" and "AC Back" going down also post the engine's back (AppEvents::SubscribeBack).
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);  // went down this frame
    static bool GetKeyUp(std::string_view name);    // went up this frame
    static Vector3 acceleration() { return acceleration_; }
    static int touchCount();
    static Touch GetTouch(int i);
    static bool IsKnownKey(std::string_view name);

    // Backends.
    static void SetKey(std::string_view name, bool down);
    static void SetAcceleration(Vector3 a) { acceleration_ = a; }
    static void SetTouches(std::vector<Touch> touches);
    static void ReleaseAllKeys();  // every held key goes up (seen as released next frame)
    static void BeginFrame();  // latches the key edges seen since the last frame
    static void Reset();

private:
    static inline Vector3 acceleration_{0, 0, -1};
};

}  // namespace apex
