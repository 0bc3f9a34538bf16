#pragma once
// The local advert SDK's full-screen "video": a dark screen with a countdown and a close button
// (a skip button until the video may be skipped). Drawn on the 2D list over everything; the
// button takes a touch, and the object "AdVideo/btnClose" takes the console's `tap`.
#include <functional>

#include "platform/core/app_events.h"
#include "platform/core/engine_system.h"
#include "platform/core/object.h"
#include "platform/render/draw2d.h"

namespace apex {

class GameObject;

class VideoStandIn : public EngineSystem {
public:
    static constexpr int kLayerOrder = 20000;
    static constexpr const char* kObjectName = "AdVideo";

    struct Events {
        std::function<void()> ended;             // the countdown reached zero
        std::function<void(bool ended)> closed;  // dismissed (ended false: skipped early)
    };
    VideoStandIn(float videoSeconds, float skipAfterSeconds, bool closeWhenDone);
    ~VideoStandIn() override;

    // Main thread. False when a video is already on screen.
    bool Play(Events events);
    bool showing() const { return showing_; }
    bool ended() const { return ended_; }
    float remaining() const;
    bool canClose() const;
    // The player's tap on the button; false (and nothing happens) when it cannot close yet.
    bool Close();
    RectPx buttonRect() const;

    void AfterUpdate() override;  // countdown and touches

private:
    void Fill() const;
    void Finish(bool ended);
    float videoSeconds_, skipAfter_;
    bool closeWhenDone_;
    bool showing_ = false, ended_ = false;
    float elapsed_ = 0;
    Events events_;
    Draw2D::LayerId layer_ = -1;
    Ref<GameObject> object_;
    // As a phone's advert does, the back key closes it once it may close and never reaches
    // the screen under it.
    AppEvents::Subscription back_;
};

}  // namespace apex
