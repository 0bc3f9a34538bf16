#pragma once
// Fitting a UI to screens of every shape: a rectangle that keeps thumb controls clear of the
// notch and rounded corners, and a check that every widget a finger can press is on screen.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/render/draw2d.h"

namespace apex {

// Stretches its object over the screen's safe area (Screen::safeInsets). Put it on a direct
// child of a canvas root and the thumb controls under it.
class SafeArea : public Component {
    APEX_COMPONENT(SafeArea)
public:
    void Awake() override { Apply(); }
    void LateUpdate() override { Apply(); }  // the screen may turn or resize
    void Apply();
};

// The screen's safe area in pixels, origin bottom-left.
RectPx SafeScreenRect();

struct OffscreenWidget {
    std::string path;
    RectPx rect;  // on screen, pixels
};

// Every widget a finger can press (an active object with an enabled pointer handler that
// accepts presses, under an enabled root canvas) whose rectangle is not wholly inside `area`.
// A widget scrolled wholly out of a mask's view cannot be reached and is skipped; one partly
// shown is judged by the part shown. With `under`, only widgets in that object's tree count.
std::vector<OffscreenWidget> WidgetsOutside(const RectPx& area, const GameObject* under = nullptr);

// The console's `offscreen` fails the line, listing them, when a pressable widget is cut off by
// the screen's edge; `offscreen safe PATH` when one under PATH (thumb controls) reaches into the
// safe inset. Full-screen blockers and backgrounds belong to the first check, not the second.
void RegisterScreenFitCommands();

}  // namespace apex
