/*
 * Draws a pretend full-screen video over the game and reports how it finished. Play adds a draw
 * layer and a back handler and, if a scene is active, objects that catch touches; AfterUpdate then
 * advances the elapsed time from which Fill draws. The back action, the button object and raw
 * touches all go through Close, which refuses until the skip time or the end is reached. Finish
 * undoes what Play set up and then sends the closed notice.
 */
#include "platform/sdk/video_stand_in.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/device.h"
#include "platform/core/events.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace apex {
namespace {

// The console's `tap` and the pointer system reach the stand-in through this.
class StandInCloseButton : public Component, public IPointerHandler {
    APEX_COMPONENT(StandInCloseButton)
public:
    VideoStandIn* owner = nullptr;
    void OnPointerClick(const PointerEventData&) override {
        if (owner) owner->Close();
    }
    bool AcceptsPointer() const override { return owner && owner->canClose(); }
};

// Takes every touch the stand-in covers, so the screens under the video never see them.
class StandInTouchBlocker : public Component, public IPointerHandler {
    APEX_COMPONENT(StandInTouchBlocker)
};
constexpr int kBlockerSortingOrder = 30000;  // above every screen's canvas

// Seven-segment digits: segments a..g as bits 0..6.
constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// The point (x, y) is the lower left corner, with y growing upwards. At h = 100 a digit is 55 wide
// with strokes 12 thick. The digit must be 0 to 9, as it indexes the table unchecked.
void Digit(int d, float x, float y, float h, Color c) {
    const float w = h * 0.55f, t = h * 0.12f, half = h * 0.5f;
    const unsigned char s = kSegments[d];
    if (s & 0x01) Draw2D::FillRect({x, y + h - t, w, t}, c);            // a: top
    if (s & 0x02) Draw2D::FillRect({x + w - t, y + half, t, half}, c);  // b: upper right
    if (s & 0x04) Draw2D::FillRect({x + w - t, y, t, half}, c);         // c: lower right
    if (s & 0x08) Draw2D::FillRect({x, y, w, t}, c);                    // d: bottom
    if (s & 0x10) Draw2D::FillRect({x, y, t, half}, c);                 // e: lower left
    if (s & 0x20) Draw2D::FillRect({x, y + half, t, half}, c);          // f: upper left
    if (s & 0x40) Draw2D::FillRect({x, y + half - t * 0.5f, w, t}, c);  // g: middle
}

void Number(int value, float x, float y, float h, Color c) {
    // Negative values become 0: a minus sign would reach Digit as -3.
    const std::string text = std::to_string(std::max(0, value));
    for (char ch : text) {
        Digit(ch - '0', x, y, h, c);
        // A digit is 0.55 h wide, so this step leaves a gap of 0.2 h.
        x += h * 0.75f;
    }
}

// A bar of width `t` from a to b.
void Bar(Vector2 a, Vector2 b, float t, Color c) {
    Vector2 d{b.x - a.x, b.y - a.y};
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Coinciding ends have no direction, and the next line divides by the length.
    if (len <= 0) return;
    // The bar's direction turned by a quarter and scaled to half its width. From (0, 0) to (10, 0)
    // with t = 2 this is (0, 1), so the corners lie at y = -1 and y = 1.
    Vector2 n{-d.y / len * t * 0.5f, d.x / len * t * 0.5f};
    const Vector2 corners[4] = {
        {a.x - n.x, a.y - n.y}, {a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y}};
    const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    Draw2D::Quad(Texture::White(), corners, uvs, c);
}
}  // namespace

VideoStandIn::VideoStandIn(float videoSeconds, float skipAfterSeconds, bool closeWhenDone)
    : videoSeconds_(videoSeconds), skipAfter_(skipAfterSeconds), closeWhenDone_(closeWhenDone) {
    Systems::Add(this);
}

VideoStandIn::~VideoStandIn() {
    if (showing_) Log::Info("advert video stand-in: taken down unfinished");
    Systems::Remove(this);
    if (layer_ >= 0) Draw2D::RemoveLayer(layer_);
    if (GameObject* g = object_.get()) {
        if (auto* b = g->GetComponentInChildren<StandInCloseButton>(true)) b->owner = nullptr;
        Destroy(g);
    }
}

bool VideoStandIn::Play(Events events) {
    // A second Play while one is showing changes nothing, and the events passed to it are dropped.
    if (showing_) return false;
    showing_ = true;
    ended_ = false;
    elapsed_ = 0;
    events_ = std::move(events);
    layer_ = Draw2D::AddLayer(kLayerOrder, [this] { Fill(); });
    back_ = AppEvents::SubscribeBack([this] {
        Close();
        // The result of Close is ignored: the handler returns true even while closing is still
        // refused.
        return true;
    });
    // Without an active scene no objects are built; the back action and the touch test in
    // AfterUpdate can still close the video.
    if (SceneManager::GetActiveScene()) {
        GameObject* root = GameObject::Create(kObjectName);
        // Keeps the blocker and button alive if the game changes scene during the video.
        SceneManager::DontDestroyOnLoad(root);
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>()->sortingOrder = kBlockerSortingOrder;
        GameObject* blocker = GameObject::Create("Blocker", root);
        auto* rt = blocker->AddComponent<RectTransform>();
        // Anchors in opposite corners with no extra size stretch the blocker over its whole
        // parent, and the clear image keeps it invisible.
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        blocker->AddComponent<Image>()->color = Color::clear();
        blocker->AddComponent<StandInTouchBlocker>();
        GameObject* btn = GameObject::Create("btnClose", root);
        btn->AddComponent<StandInCloseButton>()->owner = this;
        object_ = root;
    }
    Log::Info("advert video stand-in: playing ", ShowFloat(videoSeconds_), " s");
    return true;
}

float VideoStandIn::remaining() const { return std::max(0.f, videoSeconds_ - elapsed_); }
// With a 15 s video and a skip time of 5 s, closing is allowed from 5 s. A 3 s video with the same
// skip time can be closed at 3 s, through ended_.
bool VideoStandIn::canClose() const { return showing_ && (ended_ || elapsed_ >= skipAfter_); }

bool VideoStandIn::Close() {
    if (!canClose()) return false;
    // Passes on whether the video ran to its end, which lets the listener tell a skip from a full
    // view.
    Finish(ended_);
    return true;
}

void VideoStandIn::Finish(bool ended) {
    showing_ = false;
    back_.Reset();
    if (layer_ >= 0) Draw2D::RemoveLayer(layer_);
    layer_ = -1;
    if (GameObject* g = object_.get()) {
        if (auto* b = g->GetComponentInChildren<StandInCloseButton>(true)) b->owner = nullptr;
        Destroy(g);
    }
    object_.Reset();
    // The events move to a local and the members are cleared before the call, because closed may
    // start another Play; clearing afterwards would wipe the new events.
    Events ev = std::move(events_);
    events_ = {};
    if (ev.closed) ev.closed(ended);
}

RectPx VideoStandIn::buttonRect() const {
    const float h = static_cast<float>(Screen::height()), w = static_cast<float>(Screen::width());
    // At 1280 x 720 the size is 64.8 and the margin 32.4, which puts the lower left corner at
    // (1182.8, 622.8). The floor of 24 keeps the button usable in small windows.
    const float size = std::max(24.f, h * 0.09f), margin = size * 0.5f;
    return {w - margin - size, h - margin - size, size, size};
}

void VideoStandIn::AfterUpdate() {
    if (!showing_) return;
    // Real seconds: the game is usually paused under an advert.
    elapsed_ += Time::unscaledDeltaTime();
    if (!ended_ && elapsed_ >= videoSeconds_) {
        // Set before the callback, and tested above, so ended is sent once per showing. With
        // closeWhenDone_ the closed notice follows in the same update.
        ended_ = true;
        if (events_.ended) events_.ended();
        if (closeWhenDone_) {
            Finish(true);
            return;
        }
    }
    const RectPx r = buttonRect();
    for (int i = 0; i < Input::touchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        bool inside =
            t.position.x >= r.x && t.position.x <= r.x + r.w && t.position.y >= r.y && t.position.y <= r.y + r.h;
        // Stops at the first successful Close, since the closed handler may already have started
        // another video that the remaining touches must not affect.
        if (t.phase == TouchPhase::Began && inside && Close()) return;
    }
}

void VideoStandIn::Fill() const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    Draw2D::FillRect({0, 0, w, h}, Color(0.02f, 0.02f, 0.03f, 0.94f));
    // Playback bar along the bottom.
    const float fraction = videoSeconds_ > 0 ? std::min(1.f, elapsed_ / videoSeconds_) : 1.f;
    Draw2D::FillRect({0, 0, w, h * 0.012f}, Color(0.25f, 0.25f, 0.28f, 1));
    Draw2D::FillRect({0, 0, w * fraction, h * 0.012f}, Color(0.95f, 0.75f, 0.15f, 1));
    // Seconds left, top left.
    const float digitH = h * 0.07f;
    // Rounded up, so 14.2 s left shows 15 and 0.4 s shows 1. The number disappears once the video
    // has ended.
    if (!ended_)
        Number(static_cast<int>(std::ceil(remaining())), digitH * 0.6f, h - digitH * 1.6f, digitH,
               Color(1, 1, 1, 0.9f));
    // Close button (dim until the video may be skipped).
    const RectPx b = buttonRect();
    // The same test that Close applies, so the button lights up exactly when a press would work.
    const bool live = canClose();
    Draw2D::FillRect(b, live ? Color(0.9f, 0.9f, 0.92f, 1) : Color(0.35f, 0.35f, 0.38f, 0.8f));
    // The cross keeps 28 percent clear on each side: a button 64.8 wide has an inset of about 18.1
    // and bars about 6.5 thick.
    const float inset = b.w * 0.28f;
    const Color cross = live ? Color(0.05f, 0.05f, 0.06f, 1) : Color(0.6f, 0.6f, 0.62f, 1);
    Bar({b.x + inset, b.y + inset}, {b.x + b.w - inset, b.y + b.h - inset}, b.w * 0.1f, cross);
    Bar({b.x + inset, b.y + b.h - inset}, {b.x + b.w - inset, b.y + inset}, b.w * 0.1f, cross);
}

}  // namespace apex
