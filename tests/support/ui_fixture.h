#pragma once
// A live scene with a 1920x1080 canvas, and helpers to build widgets and step frames.
#include <gtest/gtest.h>

#include "platform/app/game_loop.h"
#include "platform/core/device.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/draw2d.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace apex::test {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GameLoop::Reset();
        EventSystem::Reset();
        Screen::SetSize(1920, 1080);
        SceneManager::Activate(std::make_unique<Scene>("UiTest"));
        canvasObj = GameObject::Create("Canvas");
        canvas = canvasObj->AddComponent<Canvas>();
        canvasObj->AddComponent<RectTransform>();
    }
    void TearDown() override {
        GameLoop::Reset();
        EventSystem::Reset();
        Draw2D::Clear();
    }
    void Frame(float dt = 0.05f) { GameLoop::Step(dt); }
    void Frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }

    // A centred rectangle (anchors at the parent's centre) of `size` at `pos`.
    GameObject* Rect(const std::string& name, GameObject* parent, Vector2 size, Vector2 pos = {0, 0}) {
        GameObject* g = GameObject::Create(name, parent ? parent : canvasObj);
        auto* rt = g->AddComponent<RectTransform>();
        rt->sizeDelta = size;
        g->transform()->SetLocalPosition({pos.x, pos.y, 0});
        return g;
    }
    Button* MakeButton(const std::string& name, GameObject* parent, Vector2 size, Vector2 pos, int* clicks) {
        GameObject* g = Rect(name, parent, size, pos);
        g->AddComponent<Image>();
        auto* b = g->AddComponent<Button>();
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    // A finger going down at `p` in one frame and up in the next.
    void Touch(Vector2 p, Vector2 upAt = {-1, -1}) {
        Input::SetTouches({{0, p, {0, 0}, TouchPhase::Began}});
        Frame();
        Input::SetTouches({{0, upAt.x < 0 ? p : upAt, {0, 0}, TouchPhase::Ended}});
        Frame();
        Input::SetTouches({});
        Frame();
    }
    // Screen pixel of a canvas position (canvas centre is the screen centre at scale 1).
    static Vector2 Px(float x, float y) { return {960 + x, 540 + y}; }

    GameObject* canvasObj = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace apex::test
