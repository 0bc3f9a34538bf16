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

// A game controller in the common layout (SDL's): face buttons by position, A at the bottom.
enum class PadButton { A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, Count };
enum class PadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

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
    // The game controller in use: sticks -1..1 (right and down positive), triggers 0..1. All
    // read as released and centred while none is connected.
    static bool padConnected();
    static float GetPadAxis(PadAxis a);
    static bool GetPadButton(PadButton b);

    // Backends.
    static void SetKey(std::string_view name, bool down);
    static void SetAcceleration(Vector3 a) { acceleration_ = a; }
    static void SetTouches(std::vector<Touch> touches);
    static void ReleaseAllKeys();  // every held key goes up (seen as released next frame)
    static void SetPadConnected(bool on);  // false also releases every button and centres the axes
    static void SetPadAxis(PadAxis a, float value);
    static void SetPadButton(PadButton b, bool down);
    static void BeginFrame();  // latches the key edges seen since the last frame
    static void Reset();

private:
    static inline Vector3 acceleration_{0, 0, -1};
};

}  // namespace apex
