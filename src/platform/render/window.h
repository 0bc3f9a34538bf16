#pragma once
// A real window and its devices, as the loop drives them.
#include <string>

namespace apex {

struct WindowSettings {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool gles = false;  // an OpenGL ES 3.0 context only, as on a phone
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
