/*
 * Measures frame times and draws them, with the latest log lines, over the game. An OverlaySystem
 * registered with Systems gathers a time at the end of each frame and flips visibility on F3; the
 * Fill callback, registered as a Draw2D layer, reads those numbers through the static DevOverlay
 * methods and lays out the text. Both use one shared State, whose null system means not installed,
 * in which case the getters return zero or false. Timing goes on while the overlay is hidden.
 */
#include "platform/app/dev_overlay.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "platform/core/device.h"
#include "platform/core/engine_system.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/draw2d.h"

namespace apex {
namespace {
class OverlaySystem : public EngineSystem {
public:
    void FrameBegin() override {
        if (Input::GetKeyDown("F3")) visible = !visible;
    }
    void FrameEnd() override {
        float dt = Time::unscaledDeltaTime();
        if (dt <= 0) return;
        times.push_back(dt);
        total += dt;
        // Keeps about one second of frames. At 0.25 s each, the fifth brings the total to 1.25,
        // the oldest goes, and fps gives 4 / 1.0 = 4. The size test keeps the newest frame even if
        // it alone lasts over a second, so total stays above zero.
        while (total > 1.f && times.size() > 1) {
            total -= times.front();
            times.pop_front();
        }
        recent.push_back(dt);
        if (recent.size() > DevOverlay::kTimedFrames) recent.pop_front();
    }
    // The frame time at fraction `q` of the sorted recent frames, in ms.
    float Percentile(float q) const {
        if (recent.empty()) return 0;
        // Works on a copy because nth_element reorders, and recent must stay in order of arrival
        // for pop_front. With 300 frames, 0.99 picks index 297 and 0.5 index 150; min guards the
        // end for a fraction of 1.
        std::vector<float> v(recent.begin(), recent.end());
        const size_t i = std::min(v.size() - 1, static_cast<size_t>(static_cast<float>(v.size()) * q));
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
        return v[i] * 1000.f;
    }
    bool visible = false;
    std::deque<float> recent;
    std::deque<float> times;
    float total = 0;
};
struct State {
    std::unique_ptr<OverlaySystem> system;
    Draw2D::LayerId layer = 0;
};
State& S() {
    static State s;
    return s;
}

void Fill() {
    if (!S().system || !S().system->visible) return;
    const float scale = 2, pad = 8, lh = DevOverlay::LineHeight(scale);
    std::vector<std::string> lines;
    char buf[96];
    float f = DevOverlay::fps();
    std::snprintf(buf, sizeof buf, "FPS %.1f  (%.1f ms)  median %.1f ms  p99 %.1f ms", f, f > 0 ? 1000.f / f : 0.f,
                  DevOverlay::medianMs(), DevOverlay::p99Ms());
    lines.push_back(buf);
    const auto& recent = Log::Recent();
    const size_t n = std::min<size_t>(recent.size(), 8);
    // Characters that fit, reckoned at 6 units each before scaling: a width of 1280 gives (1280 -
    // 16) / 12, so 105. The floor of 10 keeps maxChars - 3 from wrapping around.
    const size_t maxChars = static_cast<size_t>(std::max(10.f, (Screen::width() - 2 * pad) / (6.f * scale)));
    for (size_t i = recent.size() - n; i < recent.size(); ++i) {
        std::string l = recent[i];
        if (l.size() > maxChars) l = l.substr(0, maxChars - 3) + "...";
        lines.push_back(l);
    }
    float w = 0;
    for (auto& l : lines) w = std::max(w, DevOverlay::TextWidth(l, scale));
    const float top = static_cast<float>(Screen::height()) - pad;
    Draw2D::FillRect({pad, top - lh * lines.size() - pad, w + 2 * pad, lh * lines.size() + pad}, Color{0, 0, 0, 0.6f});
    for (size_t i = 0; i < lines.size(); ++i)
        DevOverlay::DrawText(lines[i], {2 * pad, top - pad * 0.5f - lh * static_cast<float>(i)}, scale,
                             i == 0 ? Color{0.4f, 1, 0.4f, 1} : Color{1, 1, 1, 1});
}
}  // namespace

void DevOverlay::Install() {
    if (S().system) return;
    S().system = std::make_unique<OverlaySystem>();
    Systems::Add(S().system.get());
    S().layer = Draw2D::AddLayer(10000, Fill);
}
void DevOverlay::Uninstall() {
    if (!S().system) return;
    // Both registrations go before the reset, since Systems was given a raw pointer to the object.
    Systems::Remove(S().system.get());
    Draw2D::RemoveLayer(S().layer);
    S().system.reset();
}
bool DevOverlay::visible() { return S().system && S().system->visible; }
void DevOverlay::SetVisible(bool on) {
    if (S().system) S().system->visible = on;
}
float DevOverlay::fps() {
    if (!S().system || S().system->total <= 0) return 0;
    return static_cast<float>(S().system->times.size()) / S().system->total;
}

float DevOverlay::medianMs() { return S().system ? S().system->Percentile(0.5f) : 0; }
float DevOverlay::p99Ms() { return S().system ? S().system->Percentile(0.99f) : 0; }

float DevOverlay::TextWidth(const std::string& text, float scale) {
    return static_cast<float>(stb_easy_font_width(const_cast<char*>(text.c_str()))) * scale;
}

void DevOverlay::DrawText(const std::string& text, Vector2 topLeft, float scale, Color color) {
    // stb_easy_font emits quads (x, y, z, rgba) with y growing downwards.
    static std::vector<char> buf(64 * 1024);
    // Each quad takes 64 bytes, four vertices of 16, so the buffer holds 1024 quads and text
    // beyond that is not drawn.
    int quads =
        stb_easy_font_print(0, 0, const_cast<char*>(text.c_str()), nullptr, buf.data(), static_cast<int>(buf.size()));
    struct V {
        float x, y, z;
        unsigned char c[4];
    };
    const V* v = reinterpret_cast<const V*>(buf.data());
    static const Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int q = 0; q < quads; ++q) {
        Vector2 c[4];
        // Subtracting turns the font's downward y into the upward y used here.
        for (int k = 0; k < 4; ++k) c[k] = {topLeft.x + v[q * 4 + k].x * scale, topLeft.y - v[q * 4 + k].y * scale};
        Draw2D::Quad(Texture::White(), c, uv, color);
    }
}

}  // namespace apex
