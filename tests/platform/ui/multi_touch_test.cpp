// Several fingers at once, from SDL's finger events through Input to the widgets under them:
// a thumb holds one control while other fingers press and tap others.
#include <SDL.h>

#include <map>
#include <string>

#include "platform/core/app_events.h"
#include "platform/input/sdl_input.h"
#include "platform/input/sdl_input_private.h"
#include "support/ui_fixture.h"

namespace apex::test {
namespace {

// A hold control: counts downs, ups and clicks, and knows whether it is held.
struct Pad {
    int downs = 0, ups = 0, clicks = 0;
    bool held() const { return downs > ups; }
};

class MultiTouch : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Input::Reset();
        //                      name          size        centre (canvas units from the middle)
        Add("SteerLeft", {300, 300}, {-700, -300});
        Add("Nitro", {200, 200}, {500, -100});
        Add("Brake", {300, 300}, {700, -300});
        Frame();
    }
    void TearDown() override {
        SdlInput::Close();
        Input::Reset();
        UiFixture::TearDown();
    }
    void Add(const std::string& name, Vector2 size, Vector2 pos) {
        GameObject* g = Rect(name, nullptr, size, pos);
        g->AddComponent<Image>();
        auto* l = EventTriggerListener::Get(g);
        Pad* p = &pads[name];
        l->onDown = [p](GameObject*) { ++p->downs; };
        l->onUp = [p](GameObject*) { ++p->ups; };
        l->onClick = [p](GameObject*) { ++p->clicks; };
        centres[name] = Px(pos.x, pos.y);
    }
    // SDL reports fingers normalised to the window, y down.
    static void Finger(Uint32 type, SDL_FingerID id, Vector2 px) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = px.x / 1920.f;
        e.tfinger.y = 1 - px.y / 1080.f;
        HandleSdlInputEvent(e);
    }
    void Down(SDL_FingerID id, const std::string& widget) { Finger(SDL_FINGERDOWN, id, centres.at(widget)); }
    void Up(SDL_FingerID id, const std::string& widget) { Finger(SDL_FINGERUP, id, centres.at(widget)); }
    // One frame as the window runs it: events, then the touches are published, then the frame.
    void Tick() {
        SdlInput::EndOfEvents(1.f / 45);
        Frame();
    }
    std::string Held() const {
        std::string s;
        for (auto& [n, p] : pads)
            if (p.held()) s += (s.empty() ? "" : " ") + n;
        return s;
    }
    std::map<std::string, Pad> pads;
    std::map<std::string, Vector2> centres;
};

TEST_F(MultiTouch, EachFingerHoldsAndReleasesOnlyItsWidget) {
    Down(101, "SteerLeft");
    Tick();
    EXPECT_EQ(Held(), "SteerLeft");
    Down(202, "Nitro");  // a second finger taps nitro while the thumb steers
    Tick();
    EXPECT_EQ(Held(), "Nitro SteerLeft");
    Up(202, "Nitro");
    Down(303, "Brake");  // and a third presses brake in the same frame
    Tick();
    Tick();
    EXPECT_EQ(pads["Nitro"].clicks, 1);
    EXPECT_EQ(Held(), "Brake SteerLeft");
    Up(101, "SteerLeft");  // lifting the thumb releases steering only
    Tick();
    Tick();
    EXPECT_EQ(Held(), "Brake");
    EXPECT_EQ(pads["SteerLeft"].ups, 1);
    Up(303, "Brake");
    Tick();
    Tick();
    EXPECT_EQ(Held(), "");
    for (auto& [n, p] : pads) EXPECT_EQ(p.downs, 1) << n;
}

TEST_F(MultiTouch, AWidgetStaysHeldUntilItsLastFingerLifts) {
    Down(1, "Brake");
    Tick();
    Down(2, "Brake");
    Tick();
    Up(1, "Brake");
    Tick();
    Tick();
    EXPECT_EQ(Held(), "Brake");
    EXPECT_EQ(pads["Brake"].downs, 1);
    Up(2, "Brake");
    Tick();
    Tick();
    EXPECT_EQ(Held(), "");
    EXPECT_EQ(pads["Brake"].ups, 1);
}

TEST_F(MultiTouch, BadFingerEventsNeverCrashOrLeaveAControlHeld) {
    // Moves and ups of fingers never seen going down are ignored.
    Finger(SDL_FINGERMOTION, 555, centres["Nitro"]);
    Up(556, "Nitro");
    Tick();
    Tick();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(pads["Nitro"].downs + pads["Nitro"].ups + pads["Nitro"].clicks, 0);

    // Junk coordinates stay on the screen.
    SDL_Event junk{};
    junk.type = SDL_FINGERDOWN;
    junk.tfinger.fingerId = 9;
    junk.tfinger.x = std::numeric_limits<float>::quiet_NaN();
    junk.tfinger.y = 7.f;
    HandleSdlInputEvent(junk);
    Tick();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{0, 0}));
    junk.type = SDL_FINGERUP;
    HandleSdlInputEvent(junk);
    Tick();
    Tick();

    // Twelve fingers: ten are tracked, the rest ignored until they lift, and nothing sticks.
    for (int f = 0; f < 12; ++f) Down(1000 + f, f % 2 ? "SteerLeft" : "Brake");
    Tick();
    EXPECT_EQ(Input::touchCount(), SdlInput::kMaxFingers);
    EXPECT_EQ(Held(), "Brake SteerLeft");
    for (int f = 0; f < 12; ++f) Up(1000 + f, f % 2 ? "SteerLeft" : "Brake");
    Tick();
    Tick();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Held(), "");

    // A finger that goes down twice (its up was lost) ends the first press, not orphans it.
    Down(42, "SteerLeft");
    Tick();
    Down(42, "Brake");
    Tick();
    Tick();
    EXPECT_EQ(Held(), "Brake");
    Up(42, "Brake");
    Tick();
    Tick();
    EXPECT_EQ(Held(), "");
}

TEST_F(MultiTouch, LeavingTheForegroundLiftsEveryFingerWithoutAClick) {
    SdlInput::Open();
    Down(1, "SteerLeft");
    Down(2, "Nitro");
    Tick();
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    HandleSdlInputEvent(bg);  // the phone never sends those fingers' ups
    AppEvents::Deliver();     // as the window does after its events
    Tick();
    Tick();
    EXPECT_EQ(Held(), "");
    EXPECT_EQ(pads["Nitro"].clicks, 0);
    EXPECT_EQ(Input::touchCount(), 0);
    Up(1, "SteerLeft");  // late ups of cancelled fingers change nothing
    Tick();
    EXPECT_EQ(pads["SteerLeft"].ups, 1);
    AppEvents::Reset();
}

TEST_F(MultiTouch, AControlHiddenUnderAHeldFingerHearsItsUp) {
    // The race hides its buttons when it pauses, before the fingers are let go.
    SdlInput::Open();
    Down(1, "SteerLeft");
    Down(2, "Brake");
    Tick();
    ASSERT_EQ(Held(), "Brake SteerLeft");
    SceneManager::FindPath("Canvas/SteerLeft")->SetActive(false);
    SDL_Event bg{};
    bg.type = SDL_APP_DIDENTERBACKGROUND;
    HandleSdlInputEvent(bg);
    AppEvents::Deliver();
    Tick();
    EXPECT_EQ(Held(), "") << "nothing stays held under a hidden control";
    Up(2, "Brake");
    Tick();
    EXPECT_EQ(pads["Brake"].ups, 1);
    SceneManager::FindPath("Canvas/SteerLeft")->SetActive(true);
    Down(3, "SteerLeft");
    Down(4, "Nitro");
    Tick();
    SceneManager::FindPath("Canvas/SteerLeft")->SetActive(false);
    Up(3, "SteerLeft");  // the finger lifts from a control no longer shown
    Up(4, "Nitro");
    Tick();
    Tick();
    EXPECT_EQ(Held(), "");
    EXPECT_EQ(pads["SteerLeft"].clicks, 0) << "a hidden control is not clicked";
    AppEvents::Reset();
}

}  // namespace
}  // namespace apex::test
