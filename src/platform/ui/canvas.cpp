/*
 * Keeps the list of enabled canvases and draws each root canvas's object tree through a Draw2D
 * layer. Enabling a canvas installs touch routing, lists it and registers Fill as its layer's
 * callback; disabling takes back the list entry and the layer. Fill starts from the root layout,
 * and DrawTree derives each child's layout from its parent's, so children draw over their parents.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"

namespace apex {
namespace {
std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> v;
    return v;
}

void DrawTree(GameObject& g, const UiLayout& l) {
    if (!g.activeInHierarchy()) return;
    bool masked = false;
    for (auto& c : g.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* gr = dynamic_cast<Graphic*>(c.get()))
            gr->Draw(l);
        else if (dynamic_cast<RectMask2D*>(c.get()))
            masked = true;
    }
    // The clip starts after the object's own graphics are drawn, so a mask cuts its children but
    // not its own background, whatever the component order.
    if (masked) Draw2D::PushClip(l.ScreenBounds());
    for (size_t i = 0; i < g.children().size(); ++i) {
        GameObject& ch = *g.children()[i];
        if (ch.activeSelf()) DrawTree(ch, ui::ChildLayout(l, ch));
    }
    if (masked) Draw2D::PopClip();
}
}  // namespace

float Canvas::scaleFactor() const {
    const float rw = referenceResolution.x > 0 ? referenceResolution.x : 1920.f;
    const float rh = referenceResolution.y > 0 ? referenceResolution.y : 1080.f;
    // Blending logarithms treats doubling and halving as equal steps: ratios of 2 and 0.5 at match
    // 0.5 give scale 1, where a plain average would give 1.25.
    const float lw = std::log2(Screen::width() / rw), lh = std::log2(Screen::height() / rh);
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::exp2(std::min(lw, lh));
        case ScreenMatchMode::Shrink:
            return std::exp2(std::max(lw, lh));
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    const float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    return std::exp2(lw + (lh - lw) * m);
}

Vector2 Canvas::size() const {
    const float s = scaleFactor();
    return {Screen::width() / s, Screen::height() / s};
}

void Canvas::OnEnable() {
    EventSystem::Install();
    auto& v = Enabled();
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
    if (!layer_) layer_ = Draw2D::AddLayer(std::clamp(100 + sortingOrder, 0, 999), [this] { Fill(); });
}
void Canvas::OnDisable() {
    auto& v = Enabled();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (layer_) Draw2D::RemoveLayer(layer_);
    layer_ = 0;
}
// Running OnDisable a second time does no harm: the list no longer holds this canvas and layer_ is
// already 0.
void Canvas::OnDestroy() { OnDisable(); }

std::vector<Canvas*> Canvas::Active() {
    std::vector<Canvas*> v = Enabled();
    // Stable, so canvases with equal sorting orders stay in the order they were enabled.
    std::stable_sort(v.begin(), v.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return v;
}

void Canvas::Fill() {
    // A nested canvas is drawn by its root canvas.
    if (ui::RootCanvasOf(*gameObject()) != this) return;
    UiLayout root = ui::RootLayout(this);
    GameObject& g = *gameObject();
    bool masked = false;
    for (auto& c : g.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* gr = dynamic_cast<Graphic*>(c.get()))
            gr->Draw(root);
        else if (dynamic_cast<RectMask2D*>(c.get()))
            masked = true;
    }
    if (masked) Draw2D::PushClip(root.ScreenBounds());
    for (size_t i = 0; i < g.children().size(); ++i) {
        GameObject& ch = *g.children()[i];
        if (ch.activeSelf()) DrawTree(ch, ui::ChildLayout(root, ch));
    }
    if (masked) Draw2D::PopClip();
}

}  // namespace apex
