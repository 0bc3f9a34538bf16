/*
 * Turns each frame's touches into down, drag, up and click calls on widgets. Install registers an
 * engine system whose FrameBegin runs Process, and a static map from finger id to pressed object
 * carries the state between frames. When a touch begins, Raycast finds the topmost target and
 * HandlerObject climbs to the nearest object with enabled handlers. That object keeps the press
 * wherever the finger goes, until the finger lifts, is cancelled or vanishes.
 */
#include "platform/ui/event_system.h"

#include <map>

#include "platform/core/engine_system.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace apex {
namespace {

struct Press {
    Ref<GameObject> target;
};
std::map<int, Press>& Presses() {
    static std::map<int, Press> p;
    return p;
}

class TouchRouting : public EngineSystem {
public:
    void FrameBegin() override { EventSystem::Process(); }
};

// Walks in draw order; the last hit is the topmost.
void HitTree(GameObject& g, const UiLayout& l, Vector2 p, bool clipped, GameObject*& best) {
    if (!g.activeInHierarchy()) return;
    bool inside = l.Contains(p);
    for (auto& c : g.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* gr = dynamic_cast<Graphic*>(c.get())) {
            if (gr->raycastTarget && !clipped && inside) best = &g;
        } else if (dynamic_cast<RectMask2D*>(c.get())) {
            // `clipped` is this call's own copy, so a point outside the mask rules out this
            // object's descendants but not its siblings. Children are still tested when the point
            // is outside an unmasked parent, since they may stick out of it.
            if (!inside) clipped = true;
        }
    }
    for (size_t i = 0; i < g.children().size(); ++i) {
        GameObject& ch = *g.children()[i];
        if (ch.activeSelf()) HitTree(ch, ui::ChildLayout(l, ch), p, clipped, best);
    }
}

std::vector<IPointerHandler*> HandlersOn(GameObject& g) {
    std::vector<IPointerHandler*> hs;
    for (auto& c : g.components())
        if (auto* h = dynamic_cast<IPointerHandler*>(c.get()); h && c->isActiveAndEnabled()) hs.push_back(h);
    return hs;
}

// The press is over: whoever heard the down hears the up, even when it was hidden meanwhile
// (a hold control hidden under a held thumb would stay held for good).
std::vector<IPointerHandler*> PressHoldersOn(GameObject& g) {
    std::vector<IPointerHandler*> hs;
    for (auto& c : g.components())
        if (auto* h = dynamic_cast<IPointerHandler*>(c.get())) hs.push_back(h);
    return hs;
}

// A widget stays held while any finger holds it: a second finger on it adds no down, and only
// the last one to lift sends the up.
bool HeldByAnother(const std::map<int, Press>& presses, int finger, const GameObject* target) {
    // Two fingers on empty space both store a null target; they must not count as holding the same
    // widget.
    if (!target) return false;
    for (auto& [id, p] : presses)
        if (id != finger && p.target.get() == target) return true;
    return false;
}
}  // namespace

void EventSystem::Install() {
    static TouchRouting routing;
    Systems::Add(&routing);
}

GameObject* EventSystem::Raycast(Vector2 p) {
    auto canvases = Canvas::Active();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* c = *it;
        // A nested canvas is walked as part of its root's tree, so testing it alone would put it
        // out of draw order.
        if (ui::RootCanvasOf(*c->gameObject()) != c) continue;
        GameObject* best = nullptr;
        HitTree(*c->gameObject(), ui::RootLayout(c), p, false, best);
        if (best) return best;
    }
    return nullptr;
}

GameObject* EventSystem::HandlerObject(GameObject* hit, std::vector<IPointerHandler*>& handlers) {
    handlers.clear();
    // A touch on a button's label hits the label's graphic, then climbs to the button that has the
    // handlers.
    for (GameObject* cur = hit; cur; cur = cur->parent()) {
        handlers = HandlersOn(*cur);
        if (!handlers.empty()) return cur;
    }
    return nullptr;
}

void EventSystem::Process() {
    auto& presses = Presses();
    std::map<int, bool> seen;
    const int n = Input::touchCount();
    for (int i = 0; i < n; ++i) {
        Touch t = Input::GetTouch(i);
        seen[t.fingerId] = true;
        PointerEventData e{t.fingerId, t.position, t.deltaPosition};
        std::vector<IPointerHandler*> hs;
        if (t.phase == TouchPhase::Began) {
            GameObject* target = HandlerObject(Raycast(t.position), hs);
            const bool alreadyHeld = HeldByAnother(presses, t.fingerId, target);
            // Stored even when the target is null: a finger that went down on nothing and slides
            // onto a widget later does not press it.
            presses[t.fingerId] = {Ref<GameObject>(target)};
            // A handler that refuses pointers still makes its object the target, so the press is
            // absorbed there and does not climb to a parent.
            if (!alreadyHeld)
                for (auto* h : hs)
                    if (h->AcceptsPointer()) h->OnPointerDown(e);
            continue;
        }
        auto it = presses.find(t.fingerId);
        if (it == presses.end()) continue;
        GameObject* target = it->second.target.get();
        if (t.phase == TouchPhase::Moved) {
            if (target && target->activeInHierarchy())
                for (auto* h : HandlersOn(*target))
                    if (h->AcceptsPointer()) h->OnDrag(e);
        } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            // Erased before any handler runs, so `it` is out of use should a handler change the
            // map through Reset.
            presses.erase(it);
            if (!target) continue;
            if (!HeldByAnother(presses, t.fingerId, target))
                for (auto* h : PressHoldersOn(*target)) h->OnPointerUp(e);
            // Collected after the ups, so a component that an up handler disabled gets no click.
            // This is outside the held check above: with two fingers on one button, the first to
            // lift can click although its up is withheld. It also needs its own list, because
            // HandlerObject overwrites `hs`.
            auto targetHs = HandlersOn(*target);
            // A click needs the finger to lift over the object it went down on.
            if (t.phase == TouchPhase::Ended && target->activeInHierarchy() &&
                HandlerObject(Raycast(t.position), hs) == target)
                for (auto* h : targetHs)
                    if (h->AcceptsPointer()) h->OnPointerClick(e);
        }
    }
    // Fingers that vanished without an end (device reset) release their press.
    for (auto it = presses.begin(); it != presses.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        GameObject* target = it->second.target.get();
        const int finger = it->first;
        it = presses.erase(it);
        if (target && !HeldByAnother(presses, finger, target))
            for (auto* h : PressHoldersOn(*target)) h->OnPointerUp(PointerEventData{finger, {}, {}});
    }
}

// Forgets the presses without sending any up. Fingers still down are then ignored until they begin
// a new touch, because Process finds no entry for them.
void EventSystem::Reset() { Presses().clear(); }

}  // namespace apex
