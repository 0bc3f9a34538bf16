#pragma once
// A real window and its devices, as the loop drives them.
#include <string>

namespace apex {

// Whether finished frames go to the window from a thread of their own, so the next frame is drawn
// while the window takes this one. Auto: when there are more than two cores. With two, the
// rasteriser's threads keep both busy, and the thread only adds a copy of each frame.
enum class PresentThread { Auto, On, Off };

struct WindowSettings {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool gles = false;                                  // an OpenGL ES 3.0 context only, as on a phone
    PresentThread presentThread = PresentThread::Auto;  // Off: the main thread swaps each frame itself
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    virtual bool Open(const WindowSettings& settings, std::string& error) = 0;
    // Handles window and device events; false when the player closed the window.
    virtual bool PumpEvents() = 0;
    virtual void Close() = 0;
};

}  // namespace apex
