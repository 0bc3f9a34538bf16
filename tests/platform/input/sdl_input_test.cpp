/*
 * Feeds hand-made SDL events into the input layer and checks what game code then reads as touches,
 * tilt and keys. Events go in through HandleSdlInputEvent, a frame is closed with
 * SdlInput::EndOfEvents, and the result is read from Input. That state is static and outlives a
 * test, so the tests that touch it reset it themselves. Tilt easing and the URL check are plain
 * functions and are called directly.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/device.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input_private.h"

namespace apex {
namespace {

// SDL_Event is a union, so the coordinates must go into the member that matches the type: motion
// for a move, button for a press or release.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}
// SDL gives finger positions as fractions of the window with y growing downwards. On the 1000 x
// 500 screen of the fixture, (0.9, 0.9) becomes x = 900 and y = (1 - 0.9) * 500 = 50.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class SdlTouches : public ::testing::Test {
protected:
    void SetUp() override {
        // The size is fixed because the expected pixel positions below depend on it, both for
        // flipping y and for scaling finger fractions.
        Screen::SetSize(1000, 500);
        Input::Reset();
    }
    void TearDown() override {
        SdlInput::Close();
        Input::Reset();
    }
    static void Frame() { SdlInput::EndOfEvents(1.f / 45); }
    // The count is checked with EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value. After a wrong count the test still goes on to read touch 0.
    static Touch Only() {
        EXPECT_EQ(Input::touchCount(), 1);
        return Input::GetTouch(0);
    }
};

TEST_F(SdlTouches, MouseIsTouchZeroThroughItsPhases) {
    HandleSdlInputEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 99));
    Frame();
    Touch t = Only();
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    // Row 99 from the top of 500 rows is row 500 - 1 - 99 = 400 from the bottom.
    EXPECT_EQ(t.position, (Vector2{100, 400}));  // origin bottom-left
    Frame();
    EXPECT_EQ(Only().phase, TouchPhase::Stationary);
    HandleSdlInputEvent(Mouse(SDL_MOUSEMOTION, 130, 89));
    Frame();
    t = Only();
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    // The mouse went from row 99 up to row 89, which is +10 once y points up.
    EXPECT_EQ(t.deltaPosition, (Vector2{30, 10}));
    HandleSdlInputEvent(Mouse(SDL_MOUSEBUTTONUP, 130, 89));
    Frame();
    EXPECT_EQ(Only().phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    HandleSdlInputEvent(Mouse(SDL_MOUSEMOTION, 10, 10));  // hovering is no touch
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

// Press and release arrive before the same frame ends. The release has to wait one frame, or game
// code that looks for Began would miss the tap.
TEST_F(SdlTouches, AQuickTapStillShowsBeganThenEnded) {
    HandleSdlInputEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    HandleSdlInputEvent(Mouse(SDL_MOUSEBUTTONUP, 10, 10));
    Frame();
    EXPECT_EQ(Only().phase, TouchPhase::Began);
    Frame();
    EXPECT_EQ(Only().phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(SdlTouches, FingersGetTheSmallestFreeIdsAfterTheMouse) {
    HandleSdlInputEvent(Finger(SDL_FINGERDOWN, 77, 0.1f, 0.1f));
    HandleSdlInputEvent(Finger(SDL_FINGERDOWN, 88, 0.9f, 0.9f));
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);  // 0 is the mouse's, held or not
    EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
    EXPECT_NEAR(Input::GetTouch(1).position.x, 900, 1e-3f);
    EXPECT_NEAR(Input::GetTouch(1).position.y, 50, 1e-3f);
    HandleSdlInputEvent(Finger(SDL_FINGERUP, 77, 0.1f, 0.1f));
    // One frame reports the finger as Ended and the next drops it; only then is its id free for
    // the new finger.
    Frame();
    Frame();
    HandleSdlInputEvent(Finger(SDL_FINGERDOWN, 99, 0.5f, 0.5f));
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);  // the freed id is reused
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    HandleSdlInputEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));  // the mouse joins as touch 0
    Frame();
    ASSERT_EQ(Input::touchCount(), 3);
    // Touches are ordered by finger id, so the mouse takes index 0 although it came last, and the
    // finger that was there moves to index 1.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
}

TEST_F(SdlTouches, ArrowKeysTiltEaseInAndOut) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_RIGHT;
    HandleSdlInputEvent(down);
    Frame();
    float first = Input::acceleration().x;
    EXPECT_GT(first, 0.f);
    EXPECT_LT(first, 0.5f);  // eases in, no jump
    // 45 frames of 1/45 s make one second, enough for the tilt to come close to full.
    for (int i = 0; i < 45; ++i) Frame();
    EXPECT_GT(Input::acceleration().x, 0.95f);
    EXPECT_LE(Input::acceleration().x, 1.f);
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    HandleSdlInputEvent(up);
    Frame();
    EXPECT_LT(Input::acceleration().x, 0.95f);
    for (int i = 0; i < 45; ++i) Frame();
    EXPECT_NEAR(Input::acceleration().x, 0.f, 0.01f);
    EXPECT_EQ(Input::acceleration().x, 0.f);  // settles exactly level
    // The key-up went in 46 frames ago and is still a fresh edge here, so closing frames with
    // EndOfEvents must not use key edges up.
    Input::BeginFrame();
    EXPECT_TRUE(Input::GetKeyUp("Right"));  // the key itself reached Input by SDL's name
    Input::SetAcceleration({0.4f, 0, -1});  // a scripted tilt is not overwritten by idle keys
    Frame();
    EXPECT_FLOAT_EQ(Input::acceleration().x, 0.4f);
}

TEST(SdlInputTilt, EasingNeverOvershoots) {
    float t = 0;
    // Each round starts again from 0. A step of plain rate times dt could pass the target in a
    // long frame such as 3 s.
    for (float dt : {0.016f, 0.5f, 3.f}) {
        t = SdlInput::EaseTilt(0, 1, dt);
        EXPECT_GT(t, 0.f);
        EXPECT_LE(t, 1.f);
    }
    // With no time elapsed the tilt must stay exactly where it was.
    EXPECT_FLOAT_EQ(SdlInput::EaseTilt(0.3f, -1, 0), 0.3f);
    EXPECT_GE(SdlInput::EaseTilt(-0.2f, 0, 10), -0.2f);
}

TEST(SdlInputUrls, OnlyHttpAndHttpsReachTheBrowser) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.com/game", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=x", false},
        {"https://", false},
        {"", false},
        {"https://a b", false},
        {"https://a\nb", false},
        {"ftp://example.com", false},
    };
    // The scheme is matched without regard to case, something must follow the slashes, and a space
    // or line break anywhere rejects the URL.
    for (const Case& c : cases) EXPECT_EQ(SdlInput::IsBrowsableUrl(c.url), c.ok) << c.url;
}

}  // namespace
}  // namespace apex

namespace apex {
namespace {

// The names SDL gives keys must be the names game code and the console use.
TEST(SdlKeys, ReachInputUnderTheNamesTheConsoleKnows) {
    const std::pair<SDL_Keycode, const char*> keys[] = {
        {SDLK_F3, "F3"},
        {SDLK_a, "A"},
        {SDLK_d, "D"},
        {SDLK_SPACE, "Space"},
        {SDLK_ESCAPE, "Escape"},
        {SDLK_LEFT, "Left"},
        {SDLK_RIGHT, "Right"},
        {SDLK_RETURN, "Return"},
        {SDLK_AC_BACK, "AC Back"},
        {SDLK_LSHIFT, "Left Shift"},
        {SDLK_1, "1"},
    };
    // This test has no fixture, so it clears the static input state itself, here and at the end.
    Input::Reset();
    for (auto [code, name] : keys) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        HandleSdlInputEvent(e);
        // The key is looked up after BeginFrame, which makes the press visible as this frame's
        // edge.
        Input::BeginFrame();
        EXPECT_TRUE(Input::GetKeyDown(name)) << name << " arrived as \"" << SDL_GetKeyName(code) << "\"";
        EXPECT_TRUE(Input::IsKnownKey(name)) << name;
        // Each key is released before the next is pressed, so no two are held together.
        e.type = SDL_KEYUP;
        HandleSdlInputEvent(e);
    }
    SdlInput::Close();
    Input::Reset();
}

}  // namespace
}  // namespace apex
