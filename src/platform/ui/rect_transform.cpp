/*
 * Works out where UI objects lie on the screen. LayoutOf starts from the screen-sized root layout
 * and applies ChildLayout for each object down to the one asked for, giving a local rectangle and
 * a matrix from local to screen units. Nothing is cached: each call walks the parents again, so it
 * sees current anchors and transforms. UiLayout's methods then use that pair for corners, hit
 * tests and bounds.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/device.h"
#include "platform/ui/canvas.h"

namespace apex {

Vector2 UiLayout::Corner(int i) const {
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.w, y1 = rect.y + rect.h;
    // Goes round the rectangle from the low x, low y corner: up, across, then back down.
    static constexpr int xs[4] = {0, 0, 1, 1}, ys[4] = {0, 1, 1, 0};
    return ToScreen({xs[i] ? x1 : x0, ys[i] ? y1 : y0});
}
Vector2 UiLayout::ToScreen(Vector2 l) const {
    Vector3 p = toScreen.MultiplyPoint3x4({l.x, l.y, 0});
    return {p.x, p.y};
}
bool UiLayout::ScreenToLocal(Vector2 s, Vector2& local) const {
    // Solve the 2D affine part; rotations out of the screen plane are ignored.
    const float a = toScreen(0, 0), b = toScreen(0, 1), c = toScreen(1, 0), d = toScreen(1, 1);
    const float det = a * d - b * c;
    // A layout scaled to zero on an axis has no inverse; local is then left untouched and Contains
    // answers false.
    if (std::fabs(det) < 1e-12f) return false;
    const float x = s.x - toScreen(0, 3), y = s.y - toScreen(1, 3);
    local = {(d * x - b * y) / det, (-c * x + a * y) / det};
    return true;
}
bool UiLayout::Contains(Vector2 s) const {
    Vector2 l;
    if (!ScreenToLocal(s, l)) return false;
    return l.x >= rect.x && l.x <= rect.x + rect.w && l.y >= rect.y && l.y <= rect.y + rect.h;
}
// Upright box round all four corners; under rotation any of them can be the extreme one.
RectPx UiLayout::ScreenBounds() const {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < 4; ++i) {
        Vector2 c = Corner(i);
        x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
float UiLayout::PixelScale() const {
    // Length of the matrix's first column, that is, the screen units covered by one local unit
    // along x. Rotation in the screen plane doesn't change it, and the y scale plays no part.
    return std::sqrt(toScreen(0, 0) * toScreen(0, 0) + toScreen(1, 0) * toScreen(1, 0));
}

Vector2 RectTransform::anchoredPosition() const {
    Vector3 p = transform()->localPosition();
    return {p.x, p.y};
}
void RectTransform::SetAnchoredPosition(Vector2 p) {
    Vector3 l = transform()->localPosition();
    // Keeps the depth: the anchored position is just the x and y of the transform's local
    // position.
    transform()->SetLocalPosition({p.x, p.y, l.z});
}
Vector3 RectTransform::localPosition() const { return transform()->localPosition(); }
void RectTransform::SetLocalPosition(Vector3 p) { transform()->SetLocalPosition(p); }
Vector3 RectTransform::localScale() const { return transform()->localScale(); }
void RectTransform::SetLocalScale(Vector3 s) { transform()->SetLocalScale(s); }

void RectTransform::SetSize(Vector2 size) {
    GameObject* p = gameObject()->parent();
    Vector2 parentSize{0, 0};
    // When the anchors coincide on both axes the parent's size would be multiplied by zero, so its
    // layout isn't computed.
    if (p && (anchorMin.x != anchorMax.x || anchorMin.y != anchorMax.y)) {
        RectPx pr = ui::LayoutOf(*p).rect;
        parentSize = {pr.w, pr.h};
    }
    // Inverse of the size sum in ChildLayout. Under a parent 400 wide with anchors 0 and 1, a
    // width of 300 stores -100.
    sizeDelta = {size.x - parentSize.x * (anchorMax.x - anchorMin.x),
                 size.y - parentSize.y * (anchorMax.y - anchorMin.y)};
}

UiLayout RectTransform::Layout() const { return ui::LayoutOf(*gameObject()); }
Canvas* RectTransform::rootCanvas() const { return ui::RootCanvasOf(*gameObject()); }

namespace ui {

UiLayout RootLayout(const Canvas* canvas) {
    const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
    const float s = canvas ? canvas->scaleFactor() : 1.f;
    UiLayout l;
    // The local origin sits at the middle of the screen. At 1920 by 1080 with scale 2 the
    // rectangle is {-480, -270, 960, 540}.
    l.toScreen = Matrix4x4::TRS({W / 2, H / 2, 0}, Quaternion::identity(), {s, s, 1});
    const float w = W / s, h = H / s;
    l.rect = {-w / 2, -h / 2, w, h};
    return l;
}

UiLayout ChildLayout(const UiLayout& p, const GameObject& child) {
    const RectTransform* rt = child.GetComponent<RectTransform>();
    // A child without a RectTransform fills its parent, with its pivot in the centre.
    Vector2 aMin = rt ? rt->anchorMin : Vector2{0, 0}, aMax = rt ? rt->anchorMax : Vector2{1, 1};
    Vector2 piv = rt ? rt->pivot : Vector2{0.5f, 0.5f}, sd = rt ? rt->sizeDelta : Vector2{0, 0};
    const Vector2 lo{p.rect.x + p.rect.w * aMin.x, p.rect.y + p.rect.h * aMin.y};
    const Vector2 hi{p.rect.x + p.rect.w * aMax.x, p.rect.y + p.rect.h * aMax.y};
    const float w = hi.x - lo.x + sd.x, h = hi.y - lo.y + sd.y;
    // The point that localPosition counts from: the pivot's fraction of the way between the
    // anchors.
    const Vector2 ref{lo.x + (hi.x - lo.x) * piv.x, lo.y + (hi.y - lo.y) * piv.y};
    const Transform* t = child.transform();
    const Vector3 lp = t->localPosition();
    UiLayout l;
    l.toScreen = p.toScreen * Matrix4x4::TRS({ref.x + lp.x, ref.y + lp.y, lp.z}, t->localRotation(), t->localScale());
    // Placing the pivot at the local origin makes rotation and scale turn about it. DrawRect in
    // Image relies on this too.
    l.rect = {-piv.x * w, -piv.y * h, w, h};
    return l;
}

Canvas* RootCanvasOf(const GameObject& g) {
    Canvas* root = nullptr;
    // Doesn't stop at the first canvas, so the outermost one wins; g itself counts.
    for (const GameObject* c = &g; c; c = c->parent())
        if (Canvas* cv = c->GetComponent<Canvas>()) root = cv;
    return root;
}

UiLayout LayoutOf(const GameObject& g) {
    Canvas* root = RootCanvasOf(g);
    std::vector<const GameObject*> chain;
    // The root canvas's own object is left out because RootLayout stands in for its transform.
    // Without a canvas the chain runs to the topmost parent.
    for (const GameObject* c = &g; c && (!root || c != root->gameObject()); c = c->parent()) chain.push_back(c);
    UiLayout l = RootLayout(root);
    // The chain was gathered from child to parent, so it is applied backwards.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) l = ChildLayout(l, **it);
    return l;
}

}  // namespace ui
std::optional<Vector2> ui::ScreenCentre(const GameObject& obj) {
    const RectTransform* rt = obj.GetComponent<RectTransform>();
    if (!rt) return std::nullopt;
    RectPx b = rt->Layout().ScreenBounds();
    return Vector2{b.x + b.w * 0.5f, b.y + b.h * 0.5f};
}

}  // namespace apex
