/*
 * Works out which part of the screen is free of insets, keeps a rectangle stretched over it, and
 * finds pressable widgets that reach past a given area. The search starts at each active root
 * canvas and walks down the object tree, deriving a child's layout from its parent's and narrowing
 * the visible rectangle at each enabled mask. The console command chooses the area, runs that
 * search and turns a non-empty result into an error.
 */
#include "platform/ui/screen_fit.h"

#include <algorithm>
#include <ostream>

#include "platform/app/console.h"
#include "platform/core/device.h"
#include "platform/core/events.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace apex {
namespace {

// Rectangles that do not meet give zero width or height instead of a negative size, which Walk
// reads as nothing shown. Spans 0 to 100 and 50 to 200 along x give x 50, width 50.
RectPx Intersect(const RectPx& a, const RectPx& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

bool Pressable(const GameObject& g) {
    for (auto& c : g.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<const IPointerHandler*>(c.get()); h && h->AcceptsPointer()) return true;
    }
    return false;
}

// The climb starts at the object itself, so the root counts as part of its own tree.
bool Within(const GameObject* g, const GameObject* root) {
    for (; g; g = g->parent())
        if (g == root) return true;
    return false;
}

// `view` means something only while `masked` is true. `under` filters what is reported, not where
// the walk goes, because the wanted tree may lie deeper down.
void Walk(GameObject& g, const UiLayout& l, const RectPx& view, bool masked, const RectPx& area,
          const GameObject* under, std::vector<OffscreenWidget>& out) {
    if (!g.activeInHierarchy()) return;
    RectPx bounds = l.ScreenBounds();
    RectPx shown = masked ? Intersect(bounds, view) : bounds;
    if (Pressable(g) && (!masked || (shown.w > 0 && shown.h > 0)) && (!under || Within(&g, under))) {
        constexpr float kSlack = 0.5f;  // rounding of the layout, not a cut-off
        // With an area starting at x 0, a widget at -0.4 passes and one at -0.6 is reported.
        if (shown.x < area.x - kSlack || shown.y < area.y - kSlack || shown.x + shown.w > area.x + area.w + kSlack ||
            shown.y + shown.h > area.y + area.h + kSlack)
            out.push_back({g.Path(), shown});
    }
    RectPx childView = view;
    bool childMasked = masked;
    // A mask clips its children, not its own object, so the narrowed view is handed only to the
    // recursion. Nested masks combine by intersection.
    if (g.GetComponent<RectMask2D>() && g.GetComponent<RectMask2D>()->isActiveAndEnabled()) {
        childView = masked ? Intersect(view, bounds) : bounds;
        childMasked = true;
    }
    for (size_t i = 0; i < g.children().size(); ++i) {
        GameObject& ch = *g.children()[i];
        if (ch.activeSelf()) Walk(ch, ui::ChildLayout(l, ch), childView, childMasked, area, under, out);
    }
}

}  // namespace

RectPx SafeScreenRect() {
    const ScreenInsets in = Screen::safeInsets();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // A 2000 pixel wide screen with insets of 100 left and 50 right gives x 100, width 1850.
    // Insets larger than the screen give size zero, not a negative one.
    return {static_cast<float>(in.left), static_cast<float>(in.bottom), std::max(0.f, w - in.left - in.right),
            std::max(0.f, h - in.top - in.bottom)};
}

void SafeArea::Apply() {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt) rt = gameObject()->AddComponent<RectTransform>();
    // At least 1, because both values are divisors below.
    const float w = static_cast<float>(std::max(1, Screen::width())),
                h = static_cast<float>(std::max(1, Screen::height()));
    const RectPx safe = SafeScreenRect();
    // Anchors are fractions of the screen: a left inset of 100 on a width of 2000 puts anchorMin.x
    // at 0.05.
    rt->anchorMin = {safe.x / w, safe.y / h};
    rt->anchorMax = {(safe.x + safe.w) / w, (safe.y + safe.h) / h};
    rt->sizeDelta = {0, 0};
    rt->SetAnchoredPosition({0, 0});
}

std::vector<OffscreenWidget> WidgetsOutside(const RectPx& area, const GameObject* under) {
    std::vector<OffscreenWidget> out;
    for (Canvas* c : Canvas::Active()) {
        // A nested canvas is reached by the walk from its root; starting from it as well would
        // list its widgets twice.
        if (ui::RootCanvasOf(*c->gameObject()) != c) continue;
        Walk(*c->gameObject(), ui::RootLayout(c), {}, false, area, under, out);
    }
    return out;
}

void RegisterScreenFitCommands() {
    Console::Register("offscreen", [](const std::string& rest, std::ostream& out) {
        // The fifth character must be a space, so "safety" is refused, while a bare "safe" gets
        // through to the clearer missing PATH error.
        const bool safe = rest.rfind("safe", 0) == 0 && (rest.size() == 4 || rest[4] == ' ');
        if (!rest.empty() && !safe)
            throw ConsoleError("usage: offscreen, or offscreen safe PATH; got \"" + rest + "\"");
        const GameObject* under = nullptr;
        std::string path;
        if (safe) {
            path = rest.size() > 5 ? rest.substr(5) : "";
            if (path.empty()) throw ConsoleError("offscreen safe needs the PATH of the thumb controls");
            under = SceneManager::FindPath(path);
            if (!under) throw ConsoleError("no object \"" + path + "\"");
            // The walk stops at inactive objects, so without this error the check would pass
            // having looked at nothing.
            if (!under->activeInHierarchy()) throw ConsoleError("\"" + path + "\" is inactive");
        }
        const RectPx area =
            safe ? SafeScreenRect()
                 : RectPx{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        auto cut = WidgetsOutside(area, under);
        if (cut.empty()) {
            out << "offscreen: none at " << Screen::width() << "x" << Screen::height()
                << (safe ? " (safe area, " + path + ")" : "") << "\n";
            return;
        }
        std::string list;
        for (auto& w : cut)
            list += "\n  " + w.path + " at " + std::to_string(static_cast<int>(w.rect.x)) + "," +
                    std::to_string(static_cast<int>(w.rect.y)) + " size " + std::to_string(static_cast<int>(w.rect.w)) +
                    "x" + std::to_string(static_cast<int>(w.rect.h));
        throw ConsoleError(std::to_string(cut.size()) + " pressable widget(s) reach outside the " +
                           (safe ? "safe area" : "screen") + " at " + std::to_string(Screen::width()) + "x" +
                           std::to_string(Screen::height()) + ":" + list);
    });
}

}  // namespace apex
