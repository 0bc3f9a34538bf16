#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context (OpenGL ES 3.0 where that is all
// there is), landscape, resizable. Opening it installs the GL device, the SDL input backend and
// the `screenshot` command; closing removes them again.
#include <memory>
#include <string>

#include "platform/app/app.h"

namespace apex {

class SdlWindow : public WindowBackend {
public:
    SdlWindow();
    ~SdlWindow() override;
    bool Open(const Options& options, std::string& error) override;
    bool PumpEvents() override;
    void Close() override;

    bool minimized() const;
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace apex
