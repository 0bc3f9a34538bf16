#pragma once
// Routes touches (the mouse is one touch) to widgets: the topmost raycast-target graphic under
// the finger, in canvas sorting order and then sibling order, picks the object; the nearest
// object from there upwards with pointer handlers receives down, drag, up and click.
#include <vector>

#include "platform/core/events.h"
#include "platform/core/game_object.h"

namespace apex {

class EventSystem {
public:
    // Hooks the touch routing into the frame; canvases call it when enabled.
    static void Install();
    // Topmost raycast-target object under a screen point (pixels, origin bottom-left).
    static GameObject* Raycast(Vector2 screen);
    static bool IsPointerOverUI(Vector2 screen) { return Raycast(screen) != nullptr; }
    // The object whose handlers take presses aimed at `hit`, and those handlers.
    static GameObject* HandlerObject(GameObject* hit, std::vector<IPointerHandler*>& handlers);
    // Runs one frame of touch routing (called by the installed system each frame).
    static void Process();
    static void Reset();
};

}  // namespace apex
