#pragma once
// Layout rectangle of a UI object. The object's Transform local position is the pivot's offset
// from the anchor point (the anchored position); rotation and scale come from the Transform too.
#include <optional>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/render/draw2d.h"

namespace apex {

class Canvas;

// Where a rectangle sits on screen: `toScreen` maps its local units (origin at its pivot) to
// pixels; `rect` is the rectangle in those local units.
struct UiLayout {
    Matrix4x4 toScreen;
    RectPx rect;
    Vector2 Corner(int i) const;  // 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right, in pixels
    Vector2 ToScreen(Vector2 local) const;
    bool ScreenToLocal(Vector2 screen, Vector2& local) const;  // false when degenerate
    bool Contains(Vector2 screen) const;
    RectPx ScreenBounds() const;
    float PixelScale() const;  // screen pixels per local unit along x
};

class RectTransform : public Component {
    APEX_COMPONENT(RectTransform)
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};

    void Fields(FieldVisitor& v) override {
        v("anchorMin", anchorMin);
        v("anchorMax", anchorMax);
        v("pivot", pivot);
        v("sizeDelta", sizeDelta);
    }

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    Vector3 localPosition() const;
    void SetLocalPosition(Vector3 p);
    Vector3 localScale() const;
    void SetLocalScale(Vector3 s);
    // Sets the size with the current anchors.
    void SetSize(Vector2 size);

    RectPx rect() const { return Layout().rect; }
    UiLayout Layout() const;
    bool ContainsScreenPoint(Vector2 screen) const { return Layout().Contains(screen); }
    Canvas* rootCanvas() const;
};

namespace ui {
// The middle of the object's rectangle on screen, in pixels; none without a RectTransform.
std::optional<Vector2> ScreenCentre(const GameObject& obj);
// Layout of the canvas root (or the whole screen at scale 1 without a canvas).
UiLayout RootLayout(const Canvas* canvas);
// Layout of a child given its parent's; objects without a RectTransform stretch over the parent.
UiLayout ChildLayout(const UiLayout& parent, const GameObject& child);
// Layout of any object under a canvas.
UiLayout LayoutOf(const GameObject& g);
Canvas* RootCanvasOf(const GameObject& g);
}  // namespace ui

}  // namespace apex
