#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context (OpenGL ES 3.0 where that is all
// there is), landscape, resizable. Opening it installs the GL device, the SDL input backend and
// the rendering of `screenshot`; closing removes them again.
#include <memory>
#include <string>

#include "platform/render/window.h"

namespace apex {

class SdlWindow : public WindowBackend {
public:
    SdlWindow();
    ~SdlWindow() override;
    bool Open(const WindowSettings& settings, std::string& error) override;
    bool PumpEvents() override;
    void Close() override;

    bool minimized() const;
    bool presenting() const;  // frames go to the window from a thread of their own
    void WaitForScreen();     // returns once every frame drawn is on screen
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace apex
