#include "platform/render/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/core/app_events.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/input/sdl_input.h"
#include "platform/input/sdl_input_private.h"
#include "platform/render/gl_device.h"
#include "platform/render/renderer.h"

namespace apex {

namespace {
// Shows the device's frames from a thread of its own, through a second context that shares the
// first one's objects (textures, fences).
class SdlPresenter : public FramePresenter {
public:
    // Null when the driver gives no shared context; the device then swaps for itself.
    static std::unique_ptr<SdlPresenter> Start(SDL_Window* window, SDL_GLContext main) {
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        SDL_GLContext own = SDL_GL_CreateContext(window);  // current here until given back below
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        SDL_GL_MakeCurrent(window, main);
        if (!own) {
            Log::Warn("no second OpenGL context (", SDL_GetError(), "); frames are shown from the main thread");
            return nullptr;
        }
        std::unique_ptr<SdlPresenter> p(new SdlPresenter(window, own));
        // GLX lets two threads have contexts current on one window; EGL does not, so there the
        // thread cannot take its context and the main thread keeps swapping.
        std::unique_lock lock(p->mutex_);
        p->changed_.wait(lock, [&] { return p->started_ != 0; });
        if (p->started_ < 0) {
            Log::Warn("the window cannot be shown from a second thread (", p->startError_,
                      "); frames are shown from the main thread");
            return nullptr;
        }
        return p;
    }
    ~SdlPresenter() override {
        {
            std::unique_lock lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
        SDL_GL_DeleteContext(context_);
    }
    void Present(const PresentedFrame& frame) override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !next_ && !busy_; });
        next_ = frame;
        changed_.notify_all();
    }
    void Flush() override {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !next_ && !busy_; });
    }

private:
    SdlPresenter(SDL_Window* window, SDL_GLContext context)
        : window_(window), context_(context), thread_([this] { Run(); }) {}
    void Run() {
        const bool current = SDL_GL_MakeCurrent(window_, context_) == 0;
        std::unique_lock lock(mutex_);
        started_ = current ? 1 : -1;
        if (!current) startError_ = SDL_GetError();  // SDL keeps errors per thread
        changed_.notify_all();
        if (!current) return;
        SDL_GL_SetSwapInterval(0);
        unsigned fbo = 0;
        for (;;) {
            changed_.wait(lock, [this] { return next_ || quit_; });
            if (!next_) break;
            const PresentedFrame f = *std::exchange(next_, std::nullopt);
            busy_ = true;
            lock.unlock();
            GLRenderDevice::CopyToWindow(f, fbo);
            SDL_GL_SwapWindow(window_);
            lock.lock();
            busy_ = false;
            changed_.notify_all();
        }
        GLRenderDevice::FreeCopyObjects(fbo);
        SDL_GL_MakeCurrent(window_, nullptr);
    }

    SDL_Window* window_;
    SDL_GLContext context_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<PresentedFrame> next_;  // the frame to show next
    bool busy_ = false, quit_ = false;
    int started_ = 0;  // 1: the thread holds its context; -1: it could not take it
    std::string startError_;
    std::thread thread_;  // last: starts once the rest is set up
};
}  // namespace

struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<SdlPresenter> presenter;  // outlives the device, which hands it frames
    GLRenderDevice* device = nullptr;         // owned by the Renderer
    bool minimized = false;
    bool screenSaverOff = false;
    uint64_t lastTicks = 0;
};

SdlWindow::SdlWindow() : impl_(std::make_unique<Impl>()) {}
SdlWindow::~SdlWindow() { Close(); }
bool SdlWindow::minimized() const { return impl_->minimized; }
bool SdlWindow::presenting() const { return impl_->presenter != nullptr; }
void SdlWindow::WaitForScreen() {
    if (impl_->presenter) impl_->presenter->Flush();
}

namespace {
// Mesa's software rasteriser starts one thread per usable core. On two cores the game's own
// thread shares them, and a third rasteriser thread keeps both cores busy through the ends of the
// driver's passes; with one core, or three and more, an extra thread gained nothing. A value the
// user set stays, and other drivers ignore the variable. Read when the driver starts, so set
// before the window exists.
void TuneSoftwareRasteriser() {
    if (Renderer::UsableCores() == 2) setenv("LP_NUM_THREADS", "3", 0);
}

// Screen gets the drawable's size in pixels, which on a high-DPI display can exceed the window's
// own size. A zero size is ignored, so the last usable one stays.
void UpdateScreenSize(SDL_Window* w) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    if (dw > 0 && dh > 0) Screen::SetSize(dw, dh);
}
}  // namespace

bool SdlWindow::Open(const WindowSettings& o, std::string& error) {
    Impl& s = *impl_;
    if (s.window) return true;
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // we decide below, from Device::neverSleep
    // On Android the loop keeps running in the background (idling), so the background notice is
    // handled at once: sounds paused, profile saved. SDL would otherwise block inside the pump.
    SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, "0");
    TuneSoftwareRasteriser();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Desktop GL 3.3 core first, then GLES 3.0 (phones, some embedded drivers); --gles and the
        // Android build go straight to GLES.
#ifdef __ANDROID__
    const bool esOnly = true;
#else
    const bool esOnly = o.gles;
#endif
    bool es = false;
    for (int attempt = esOnly ? 1 : 0; attempt < 2 && !s.context; ++attempt) {
        es = attempt == 1;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // No depth buffer of its own: frames are drawn aside and copied in, and a window with one
        // keeps a software rasteriser off its fast paths for everything drawn into it.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        s.window = SDL_CreateWindow("Apex Drift", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, o.width),
                                    std::max(1, o.height), flags);
        if (!s.window) {
            error = std::string("cannot create the window: ") + SDL_GetError();
            continue;
        }
        s.context = SDL_GL_CreateContext(s.window);
        if (!s.context) {
            error = std::string(esOnly ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 or OpenGL ES 3.0 context: ") +
                    SDL_GetError();
            SDL_DestroyWindow(s.window);
            s.window = nullptr;
        }
    }
    if (!s.context) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    SDL_GL_SetSwapInterval(0);  // the loop paces itself to the frame-rate target
    SDL_Window* win = s.window;
    if (o.presentThread == PresentThread::On || (o.presentThread == PresentThread::Auto && Renderer::UsableCores() > 2))
        s.presenter = SdlPresenter::Start(s.window, s.context);
    auto dev = GLRenderDevice::Create([win] { SDL_GL_SwapWindow(win); }, s.presenter.get(), es, error);
    if (!dev) {
        Close();
        return false;
    }
    s.device = dev.get();
    Renderer::Install(std::move(dev));
    UpdateScreenSize(s.window);
    SdlInput::Open();
    s.lastTicks = SDL_GetPerformanceCounter();
    Log::Info("window ", Screen::width(), "x", Screen::height(), es ? " (OpenGL ES 3.0)" : " (OpenGL 3.3 core)");
    return true;
}

bool SdlWindow::PumpEvents() {
    Impl& s = *impl_;
    if (!s.window) return false;
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            // The rest of the queue is still drained, and the steps after the loop still run,
            // before false is returned.
            open = false;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    UpdateScreenSize(s.window);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    s.minimized = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    s.minimized = false;
                    break;
                default:
                    break;
            }
            continue;
        }
        // Unlike window events, these two go on to the input handler as well.
        if (e.type == SDL_APP_WILLENTERBACKGROUND) s.minimized = true;
        if (e.type == SDL_APP_DIDENTERFOREGROUND) s.minimized = false;
        HandleSdlInputEvent(e);
    }
    if (s.device) s.device->SetPaused(s.minimized);
    // The screen saver is switched only when the wish changes, not on each pump. The flag starts
    // false, matching the hint set in Open that allows the screen saver.
    if (Device::neverSleep() != s.screenSaverOff) {
        s.screenSaverOff = Device::neverSleep();
        if (s.screenSaverOff)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
    // Lifecycle and back notices reach their handlers before the frame's input is published, so
    // the fingers a trip to the background cancels never show as held.
    AppEvents::Deliver();
    uint64_t now = SDL_GetPerformanceCounter();
    // Counter ticks divided by ticks per second give seconds: 160,000 ticks at 10,000,000 per
    // second are 0.016.
    float dt = static_cast<float>(now - s.lastTicks) / static_cast<float>(SDL_GetPerformanceFrequency());
    s.lastTicks = now;
    SdlInput::EndOfEvents(dt);
    return open;
}

void SdlWindow::Close() {
    Impl& s = *impl_;
    if (!s.window && !s.context) return;
    SdlInput::Close();
    if (s.presenter) s.presenter->Flush();  // nothing the device made is read after this
    if (s.device) Renderer::Uninstall();    // frees GL objects while the context is current
    s.device = nullptr;
    s.presenter.reset();
    if (s.context) SDL_GL_DeleteContext(s.context);
    if (s.window) SDL_DestroyWindow(s.window);
    s.context = nullptr;
    s.window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace apex
