#pragma once
// SDL backend of Input: keys by SDL's names, the mouse as touch 0 and fingers as further
// touches, device acceleration from the accelerometer when there is one, otherwise a tilt from
// Left/Right or A/D that eases in and out. The window hands it every event it does not use.
#include <string>

namespace apex {

class SdlInput {
public:
    static void Open();  // sensors, the browser handler
    static void Close();
    // Lifts every finger and key without a click (the app left the foreground, the device was
    // reset), so no control stays held.
    static void CancelAll();
    static constexpr int kMaxFingers = 10;  // touch ids 1..10; the mouse is touch 0
    // Publishes the touches and the tilt for the coming frame; `dt` is real seconds since the last call.
    static void EndOfEvents(float dt);

    // Keyboard tilt: eases `current` towards the held direction (-1 left .. 1 right).
    static float EaseTilt(float current, int direction, float dt);
    // Only http and https addresses go to the browser.
    static bool IsBrowsableUrl(const std::string& url);
};

}  // namespace apex
