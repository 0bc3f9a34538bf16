/*
 * Stores what the backends report and answers the game's questions about it. Key changes gather as
 * pending edges in SetKey until BeginFrame latches them, so key answers hold still for a frame if
 * BeginFrame runs once in each. Touches, pad state and acceleration have no such latch and read as
 * last set.
 */
#include "platform/input/input.h"

#include "platform/core/app_events.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace apex {
namespace {
struct KeyState {
    bool down = false;       // live state from the backend
    bool held = false;       // state latched for this frame
    bool pressed = false;    // went down since the previous frame
    bool released = false;
    // Edges wait here for BeginFrame, so a press and a release inside one frame are both kept.
    bool pendingPress = false;
    bool pendingRelease = false;
};
struct PadState {
    bool connected = false;
    // Sized by the enum's Count, which must therefore stay its last entry.
    float axes[static_cast<int>(PadAxis::Count)] = {};
    bool buttons[static_cast<int>(PadButton::Count)] = {};
};
struct State {
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, KeyState, std::less<>> keys;
    std::vector<Touch> touches;
    PadState pad;
};
State& S() {
    static State s;
    return s;
}
// Built once, on first use. SetKey does not consult it, so a name missing here still works as a
// key.
const std::set<std::string, std::less<>>& KnownKeys() {
    static const std::set<std::string, std::less<>> k = [] {
        std::set<std::string, std::less<>> s{"Left",   "Right", "Up",     "Down",   "Space", "Escape", "Return",
                                             "Tab",    "Backspace", "Left Shift", "Right Shift", "Left Ctrl",
                                             "Right Ctrl", "Left Alt", "Right Alt", "AC Back"};
        for (char c = 'A'; c <= 'Z'; ++c) s.insert(std::string(1, c));
        for (char c = '0'; c <= '9'; ++c) s.insert(std::string(1, c));
        for (int i = 1; i <= 12; ++i) s.insert(std::string("F").append(std::to_string(i)));
        return s;
    }();
    return k;
}
}  // namespace

bool Input::padConnected() { return S().pad.connected; }
float Input::GetPadAxis(PadAxis a) {
    const int i = static_cast<int>(a);
    // Reads 0 with no pad connected, and for a value outside the enum, Count included.
    return S().pad.connected && i >= 0 && i < static_cast<int>(PadAxis::Count) ? S().pad.axes[i] : 0.f;
}
bool Input::GetPadButton(PadButton b) {
    const int i = static_cast<int>(b);
    return S().pad.connected && i >= 0 && i < static_cast<int>(PadButton::Count) && S().pad.buttons[i];
}
void Input::SetPadConnected(bool on) {
    // Disconnecting wipes all axes and buttons; connecting leaves the stored values as they are.
    if (!on) S().pad = PadState{};
    S().pad.connected = on;
}
void Input::SetPadAxis(PadAxis a, float value) {
    const int i = static_cast<int>(a);
    // A bad axis or a non-finite value is dropped and the old value stays. std::clamp would let
    // NaN through.
    if (i < 0 || i >= static_cast<int>(PadAxis::Count) || !std::isfinite(value)) return;
    const bool trigger = a == PadAxis::TriggerLeft || a == PadAxis::TriggerRight;
    // A value of -0.5 becomes 0 on a trigger but stays -0.5 on a stick.
    S().pad.axes[i] = std::clamp(value, trigger ? 0.f : -1.f, 1.f);
}
void Input::SetPadButton(PadButton b, bool down) {
    const int i = static_cast<int>(b);
    if (i >= 0 && i < static_cast<int>(PadButton::Count)) S().pad.buttons[i] = down;
}

bool Input::IsKnownKey(std::string_view name) { return KnownKeys().count(name) != 0; }

void Input::SetKey(std::string_view name, bool down) {
    auto it = S().keys.find(name);
    // A first event for a name adds its entry, which stays until Reset.
    if (it == S().keys.end()) it = S().keys.emplace(std::string(name), KeyState{}).first;
    KeyState& k = it->second;
    // Android's back key and Escape on the desktop (or in a script) are one "back" for the screens.
    if (down && !k.down && (name == "Escape" || name == "AC Back")) AppEvents::PostBack();
    // Compared with the live state, so repeated downs without an up make one edge.
    if (down && !k.down) k.pendingPress = true;
    if (!down && k.down) k.pendingRelease = true;
    k.down = down;
}

void Input::BeginFrame() {
    for (auto& [n, k] : S().keys) {
        // A tap that starts and ends between two calls reads as pressed, released and held for
        // this frame. The next call finds nothing pending and clears all three.
        k.pressed = k.pendingPress;
        k.released = k.pendingRelease;
        k.pendingPress = k.pendingRelease = false;
        k.held = k.down || k.pressed;  // a tap within one frame still reads as held once
    }
}

bool Input::GetKey(std::string_view name) {
    auto it = S().keys.find(name);
    return it != S().keys.end() && it->second.held;
}
bool Input::GetKeyDown(std::string_view name) {
    auto it = S().keys.find(name);
    return it != S().keys.end() && it->second.pressed;
}
bool Input::GetKeyUp(std::string_view name) {
    auto it = S().keys.find(name);
    return it != S().keys.end() && it->second.released;
}
void Input::ReleaseAllKeys() {
    // Each name is already in the map, so SetKey inserts nothing while the loop runs over it.
    for (auto& [n, k] : S().keys) SetKey(n, false);
}
int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int i) {
    // An index out of range gives a default Touch whose phase is Began, so check touchCount()
    // first.
    if (i < 0 || i >= touchCount()) return {};
    return S().touches[i];
}
void Input::SetTouches(std::vector<Touch> t) { S().touches = std::move(t); }
void Input::Reset() {
    S().keys.clear();
    S().touches.clear();
    S().pad = PadState{};
    acceleration_ = {0, 0, -1};
}

}  // namespace apex
