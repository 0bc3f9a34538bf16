/*
 * Turns SDL events into the state that Input serves: mouse and fingers become touches, and keys,
 * one game controller and tilt are passed on. HandleSdlInputEvent takes events as they come.
 * EndOfEvents must then run once per frame to publish the touches, move their phases on and set
 * the acceleration. Open prepares the devices and has input cancelled when the app leaves the
 * screen; Close undoes this. Everything shared sits in the static behind S().
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

#include "platform/core/app_events.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input_private.h"

namespace apex {
namespace {
struct Live {
    // The delta adds up over all of a frame's events; EndOfEvents clears it after publishing.
    Vector2 pos, delta;
    TouchPhase phase = TouchPhase::Began;
    // Holds the end back one frame, so the game sees Began first and Ended next.
    bool endAfterBegan = false;  // went down and up within one frame
};
struct State {
    std::map<int, Live> touches;          // by touch id
    // SDL's finger ids can be any number, so each is mapped to a small id that the game sees as
    // fingerId.
    std::map<SDL_FingerID, int> fingers;  // SDL finger -> touch id
    SDL_Sensor* accel = nullptr;
    AppEvents::Subscription willLeave, didLeave;
    SDL_GameController* pad = nullptr;
    // The instance id carried by the pad's events; -1 means no pad and matches no real one.
    SDL_JoystickID padId = -1;
    // The eased keyboard lean, from -1 (left) to 1 (right). It is used only without an
    // accelerometer.
    float tilt = 0;
    bool keyLeft = false, keyA = false, keyRight = false, keyD = false;  // live, not the frame's latch
};
State& S() {
    static State s;
    return s;
}
// The mouse is always touch 0; fingers take the smallest free id from 1, at most kMaxFingers.
constexpr int kMouseId = 0;
// A lifted finger's touch stays in the map until EndOfEvents has reported it, so its id is not
// given out again in the same frame. Returns -1 when all ids are taken.
int FreeFingerId() {
    for (int id = kMouseId + 1; id <= SdlInput::kMaxFingers; ++id)
        if (!S().touches.count(id)) return id;
    return -1;
}
// Mouse events come in window points; the screen is in drawable pixels (more on high-DPI).
Vector2 MousePos(Uint32 windowId, int x, int y) {
    // The scale stays 1 when the window is unknown or has no size.
    float sx = 1, sy = 1;
    if (SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = static_cast<float>(Screen::width()) / static_cast<float>(ww);
            sy = static_cast<float>(Screen::height()) / static_cast<float>(wh);
        }
    }
    // SDL counts y from the top, the game from the bottom. In a 400x300 window with 800x600
    // pixels, the point (100, 50) becomes x = 200 and y = 600 - 1 - 100 = 499.
    return {static_cast<float>(x) * sx, static_cast<float>(Screen::height()) - 1 - static_cast<float>(y) * sy};
}
// A touch whose end is only waiting to be reported no longer counts as held.
bool Held(int id) {
    auto it = S().touches.find(id);
    return it != S().touches.end() && it->second.phase != TouchPhase::Ended && it->second.phase != TouchPhase::Canceled &&
           !it->second.endAfterBegan;
}
// Finger events come normalised to the window; junk values are kept on the screen.
Vector2 FingerPos(float x, float y) {
    // NaN and infinities become 0 and other values are limited to 0..1.
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; };
    // Here too y is flipped: 0.25 from the top of a 1000 pixel high screen gives 750.
    return {unit(x) * static_cast<float>(Screen::width()), (1 - unit(y)) * static_cast<float>(Screen::height())};
}
void Down(int id, Vector2 p) {
    Live& t = S().touches[id];
    // Starts afresh, so nothing from an earlier touch under this id carries over.
    t = Live{};
    t.pos = p;
}
void Move(int id, Vector2 p) {
    auto it = S().touches.find(id);
    // No touch means nothing to move, which is the normal case for a mouse moving with no button
    // down.
    if (it == S().touches.end()) return;
    it->second.delta += p - it->second.pos;
    it->second.pos = p;
    // A new touch stays Began even if it moves in the same frame, or the game would miss the
    // press.
    if (it->second.phase == TouchPhase::Stationary) it->second.phase = TouchPhase::Moved;
}
void Up(int id, Vector2 p) {
    auto it = S().touches.find(id);
    if (it == S().touches.end()) return;
    it->second.delta += p - it->second.pos;
    it->second.pos = p;
    // A touch not yet published as Began only gets the flag; one the game already knows ends now.
    if (it->second.phase == TouchPhase::Began) it->second.endAfterBegan = true;
    else it->second.phase = TouchPhase::Ended;
}
void OpenPad(int deviceIndex) {
    // The first controller opened is kept and others are ignored until it is removed.
    if (S().pad || !SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Log::Warn("cannot open game controller ", deviceIndex, ": ", SDL_GetError());
        return;
    }
    S().pad = c;
    // Devices are opened by index, but later events name them by instance id, so that id is
    // remembered.
    S().padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    Input::SetPadConnected(true);
    const char* name = SDL_GameControllerName(c);
    Log::Info("game controller: ", name ? name : "unnamed");
}
// Also works with no pad open, as happens when Close calls it.
void ClosePad() {
    if (S().pad) SDL_GameControllerClose(S().pad);
    S().pad = nullptr;
    S().padId = -1;
    Input::SetPadConnected(false);  // nothing stays held
}
// Maps by name, so the two enums need not share an order. Buttons without a counterpart give -1,
// which the event handler skips.
int PadButtonOf(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(PadButton::A);
        case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(PadButton::B);
        case SDL_CONTROLLER_BUTTON_X: return static_cast<int>(PadButton::X);
        case SDL_CONTROLLER_BUTTON_Y: return static_cast<int>(PadButton::Y);
        case SDL_CONTROLLER_BUTTON_BACK: return static_cast<int>(PadButton::Back);
        case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(PadButton::Start);
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return static_cast<int>(PadButton::LeftShoulder);
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return static_cast<int>(PadButton::RightShoulder);
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<int>(PadButton::DpadUp);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<int>(PadButton::DpadDown);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(PadButton::DpadLeft);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(PadButton::DpadRight);
        default: return -1;
    }
}
int PadAxisOf(Uint8 a) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX: return static_cast<int>(PadAxis::LeftX);
        case SDL_CONTROLLER_AXIS_LEFTY: return static_cast<int>(PadAxis::LeftY);
        case SDL_CONTROLLER_AXIS_RIGHTX: return static_cast<int>(PadAxis::RightX);
        case SDL_CONTROLLER_AXIS_RIGHTY: return static_cast<int>(PadAxis::RightY);
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return static_cast<int>(PadAxis::TriggerLeft);
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return static_cast<int>(PadAxis::TriggerRight);
        default: return -1;
    }
}
}  // namespace

bool SdlInput::IsBrowsableUrl(const std::string& url) {
    std::string lower;
    // Eight characters cover the longer prefix, and lowering them accepts schemes in capitals. The
    // cast matters because tolower is undefined for negative char values.
    for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t schemeLen = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
    // Refuses other schemes, and a prefix with nothing after it.
    if (!schemeLen || url.size() <= schemeLen) return false;
    // Read as unsigned, so bytes of 0x80 and above pass instead of looking negative.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;  // no spaces or control characters
    return true;
}

float SdlInput::EaseTilt(float current, int direction, float dt) {
    // About 0.25 s to lean fully, a little faster back to level.
    const float target = static_cast<float>(std::clamp(direction, -1, 1));
    // Each call closes a share of the remaining gap. From 0 towards 1 with dt 0.05 the share is
    // 0.2, giving 0.2 and then 0.36. The cap of 1 below stops a long frame from overshooting, and
    // a negative dt counts as 0.
    const float rate = (target == 0 ? 6.f : 4.f) * std::max(0.f, dt);
    return current + (target - current) * std::min(1.f, rate);
}

void SdlInput::Open() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers arrive once, as fingers
    // The reverse case: the mouse must not show up a second time as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // If there is no sensor support or no accelerometer, accel stays null and EndOfEvents uses the
    // keyboard tilt.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                S().accel = SDL_SensorOpen(i);
                if (S().accel) Log::Info("accelerometer: ", SDL_SensorGetDeviceName(i));
                // Only the first accelerometer is tried, even when opening it fails.
                break;
            }
    }
    // A finger held when the app leaves never sends its up; nothing may stay pressed.
    S().willLeave = AppEvents::SubscribeEngine(AppEvent::WillEnterBackground, [] { CancelAll(); });
    // The second pass cancels whatever came in after the first.
    S().didLeave = AppEvents::SubscribeEngine(AppEvent::DidEnterBackground, [] { CancelAll(); });
    // Controllers plugged in before the start arrive as "added" events too.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Log::Warn("no game controller support: ", SDL_GetError());
    // Addresses that fail IsBrowsableUrl are logged and never reach SDL_OpenURL.
    Device::SetOpenURLHandler([](const std::string& url) {
        if (!IsBrowsableUrl(url)) {
            Log::Warn("not opening \"", url, "\": only http and https addresses go to the browser");
            return;
        }
        if (SDL_OpenURL(url.c_str()) != 0) Log::Warn("cannot open \"", url, "\": ", SDL_GetError());
    });
}

void SdlInput::Close() {
    if (S().accel) SDL_SensorClose(S().accel);
    S().accel = nullptr;
    // The controller has to be closed while its subsystem is still running.
    ClosePad();
    // Open carries on when this subsystem fails to start, so check before quitting it.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Comes after the closing calls, because it forgets the raw handles without releasing them.
    S() = State{};
    Device::SetOpenURLHandler(nullptr);
}

void SdlInput::CancelAll() {
    for (auto& [id, t] : S().touches) {
        // Touches are marked, not erased, so the next EndOfEvents reports each as Canceled once
        // and then drops it.
        t.phase = TouchPhase::Canceled;
        t.endAfterBegan = false;
    }
    // With the mapping gone, a late move or up from one of these fingers is ignored.
    S().fingers.clear();
    S().keyLeft = S().keyA = S().keyRight = S().keyD = false;
    Input::ReleaseAllKeys();
}

void HandleSdlInputEvent(const SDL_Event& e) {
    switch (e.type) {
        // Background events are only posted here; the subscriptions made in Open do the
        // cancelling.
        case SDL_APP_WILLENTERBACKGROUND: AppEvents::Post(AppEvent::WillEnterBackground); break;
        case SDL_APP_DIDENTERBACKGROUND: AppEvents::Post(AppEvent::DidEnterBackground); break;
        case SDL_APP_WILLENTERFOREGROUND: AppEvents::Post(AppEvent::WillEnterForeground); break;
        case SDL_APP_DIDENTERFOREGROUND: AppEvents::Post(AppEvent::DidEnterForeground); break;
        case SDL_APP_LOWMEMORY: AppEvents::Post(AppEvent::LowMemory); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Key repeats are not new presses.
            if (e.key.repeat) break;
            const char* name = SDL_GetKeyName(e.key.keysym.sym);
            // SDL gives an empty name for keys it cannot name.
            if (!name || !*name) break;
            const bool down = e.type == SDL_KEYDOWN;
            Input::SetKey(name, down);
            // Copied into a string so that == compares the text and not pointers.
            const std::string n = name;
            if (n == "Left") S().keyLeft = down;
            if (n == "A") S().keyA = down;
            if (n == "Right") S().keyRight = down;
            if (n == "D") S().keyD = down;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // SDL_TOUCH_MOUSEID marks mouse events made from a finger, which the finger cases
            // already handle.
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
            // A second down without an up (a lost event) carries on the press it never ended.
            if (Held(kMouseId)) Move(kMouseId, MousePos(e.button.windowID, e.button.x, e.button.y));
            else Down(kMouseId, MousePos(e.button.windowID, e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) Move(kMouseId, MousePos(e.motion.windowID, e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) Up(kMouseId, MousePos(e.button.windowID, e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN: {
            const Vector2 p = FingerPos(e.tfinger.x, e.tfinger.y);
            // A finger that goes down again without an up (a lost event) ends its old press first.
            if (auto old = S().fingers.find(e.tfinger.fingerId); old != S().fingers.end()) {
                // The old press ends where it was last seen, so the jump to the new spot does not
                // count as movement.
                Up(old->second, S().touches.count(old->second) ? S().touches[old->second].pos : p);
                S().fingers.erase(old);
            }
            // The touch ended above still holds its id until EndOfEvents, so the new press gets a
            // different one and both are reported.
            const int id = FreeFingerId();
            if (id < 0) break;  // more fingers than we track: ignored until one lifts
            S().fingers[e.tfinger.fingerId] = id;
            Down(id, p);
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = S().fingers.find(e.tfinger.fingerId);
            // Fingers beyond the limit or already cancelled have no entry, so their moves and ups
            // are dropped.
            if (it == S().fingers.end()) break;
            const Vector2 p = FingerPos(e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERMOTION) {
                Move(it->second, p);
            } else {
                Up(it->second, p);
                // The finger is forgotten at once, while its touch stays until its end has been
                // published.
                S().fingers.erase(it);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device this field is the device index; for a removed one it is the
            // instance id.
            OpenPad(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (e.cdevice.which == S().padId) {
                ClosePad();
                // Another one still plugged in takes over.
                for (int i = 0; i < SDL_NumJoysticks() && !S().pad; ++i) OpenPad(i);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Input from any controller other than the open one is ignored.
            if (e.cbutton.which == S().padId)
                if (int b = PadButtonOf(e.cbutton.button); b >= 0)
                    Input::SetPadButton(static_cast<PadButton>(b), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        // SDL's range is -32768 to 32767, so the lowest value divides to just under -1 and
        // SetPadAxis clamps it.
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.which == S().padId)
                if (int a = PadAxisOf(e.caxis.axis); a >= 0)
                    Input::SetPadAxis(static_cast<PadAxis>(a), static_cast<float>(e.caxis.value) / 32767.f);
            break;
        default:
            break;
    }
}

void SdlInput::EndOfEvents(float dt) {
    std::vector<Touch> out;
    // Published before the phases move on below, so the game sees each phase for one frame. The
    // map is ordered by id, which puts the mouse first.
    for (auto& [id, t] : S().touches) out.push_back({id, t.pos, t.delta, t.phase});
    Input::SetTouches(std::move(out));
    for (auto it = S().touches.begin(); it != S().touches.end();) {
        Live& t = it->second;
        // The end has just been published, so the touch can go and its id becomes free.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            it = S().touches.erase(it);
            continue;
        }
        // For a quick tap this call published Began; the touch now turns to Ended, which the next
        // call publishes before erasing it.
        t.phase = t.endAfterBegan ? TouchPhase::Ended : TouchPhase::Stationary;
        t.delta = {};
        ++it;
    }
    Vector3 a = Input::acceleration();
    if (S().accel) {
        float d[3] = {0, 0, 0};
        // SDL reports metres per second squared, and dividing by standard gravity turns 9.80665
        // into 1. If the read fails, the last value stays.
        if (SDL_SensorGetData(S().accel, d, 3) == 0)
            Input::SetAcceleration({d[0] / SDL_STANDARD_GRAVITY, d[1] / SDL_STANDARD_GRAVITY, d[2] / SDL_STANDARD_GRAVITY});
        // With a real sensor open the tilt keys have no effect.
        return;
    }
    // Opposite keys cancel out: Right with A gives 1 - 1 = 0. Right and D together still count
    // once.
    int dir = (S().keyRight || S().keyD ? 1 : 0) - (S().keyLeft || S().keyA ? 1 : 0);
    // Untouched keys leave the value alone, so a script's `tilt` holds in a window too.
    if (dir == 0 && S().tilt == 0) return;
    S().tilt = EaseTilt(S().tilt, dir, dt);
    // Easing gets ever closer to 0 without landing on it. The snap lets this frame write an exact
    // 0, after which the early return above leaves the acceleration alone.
    if (dir == 0 && std::fabs(S().tilt) < 0.01f) S().tilt = 0;  // level, not a creeping remainder
    // Only x follows the keys; y and z keep what was set before.
    Input::SetAcceleration({S().tilt, a.y, a.z});
}

}  // namespace apex
