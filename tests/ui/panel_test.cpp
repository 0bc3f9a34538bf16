/*
 * Drives UI panels, buttons and the message window through a canvas fixture, mostly by tapping
 * objects by path with the console's tap command. Panels supplies the common setup and Tap, and
 * MessageWindowTest builds on it with a hand-made window. Handlers write what they receive into a
 * vector or a counter, and the tests compare that record afterwards. Time moves only through Frame
 * and Frames, so expected lifetimes are counted in frames. Sounds go into a shared record that is
 * cleared before each test.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/app/console.h"
#include "platform/ui/sprite.h"
#include "support/ui_fixture.h"
#include "ui/message_window.h"
#include "ui/panel_base.h"
#include "ui/time_wj.h"
#include "ui/ui_sound.h"

namespace apex {

// A panel binding one button per overload, recording what its handlers receive.
class ProbePanel : public PanelBase<ProbePanel> {
    APEX_COMPONENT(ProbePanel)
public:
    // The handlers append here, so one comparison checks both the values received and the order of
    // the calls.
    std::vector<std::string> calls;
};

namespace {

class Panels : public test::UiFixture {
protected:
    // The sound record is reached through static calls and can outlast a test. Without clearing
    // it, a "confirm" from an earlier test would break the exact comparisons below.
    void SetUp() override {
        UiFixture::SetUp();
        UISound::ClearPlayed();
        GameObject* timeObj = GameObject::Create("Time");
        timeObj->AddComponent<TimeWJ>();
    }
    // Runs one console command and hands it a callback that advances the fixture by one frame.
    // Whatever the command prints is dropped with the local stream, so check the effects of a tap,
    // not its text.
    void Tap(const std::string& path) {
        std::ostringstream out;
        Console::Execute(
            "tap " + path, [this] { Frame(); }, out);
    }
};

TEST_F(Panels, PanelHoldsItsInstanceAndShowsItsRoot) {
    GameObject* g = GameObject::Create("Probe", canvasObj);
    GameObject* root = Rect("Root", g, {100, 100});
    // The root starts inactive so that the check after Show proves a change. An object that was
    // already active would pass without Show doing anything.
    root->SetActive(false);
    auto* p = g->AddComponent<ProbePanel>();
    p->UIRoot.Reset(root);
    EXPECT_EQ(ProbePanel::Instance, p);
    p->Show();
    EXPECT_TRUE(root->activeSelf());
    p->Hide();
    EXPECT_FALSE(root->activeSelf());
    // The object is destroyed at once, so Instance can be checked without running a frame. The
    // pointer p must not be used after this.
    DestroyImmediate(g);
    EXPECT_EQ(ProbePanel::Instance, nullptr);
}

TEST_F(Panels, RegisterBtnCopiesArgumentsAtBindingTime) {
    auto* p = GameObject::Create("Probe", canvasObj)->AddComponent<ProbePanel>();
    // The handlers capture this reference, which points into the panel, so the panel has to
    // outlive the taps.
    auto& calls = p->calls;
    Button* b = MakeButton("Btn", nullptr, {100, 100}, {0, 0}, nullptr);
    GameObject* target = GameObject::Create("Target");

    int num = 2;
    bool flag = true;
    LanguageType lt = LanguageType::Spainish;
    // Nine handlers go on the same button, one per overload. A single tap runs them in binding
    // order, which is the order of the expected list.
    p->RegisterBtn(b, RegisterNull([&] { calls.push_back("null"); }));
    p->RegisterBtn(b, RegisterName([&](const std::string& n) { calls.push_back("name " + n); }));
    p->RegisterBtn(b, RegisterNum([&](int n) { calls.push_back("num " + std::to_string(n)); }), num);
    p->RegisterBtn(b, RegisterBool([&](bool v) { calls.push_back(std::string("bool ") + (v ? "1" : "0")); }), flag);
    // std::to_string turns the two bools into digits, so true and false are recorded as "two 10".
    p->RegisterBtn(
        b, RegisterTwoBool([&](bool x, bool y) { calls.push_back("two " + std::to_string(x) + std::to_string(y)); }),
        flag, !flag);
    p->RegisterBtn(b, RegisterButton([&](Button* x) { calls.push_back(x == b ? "button" : "other"); }));
    p->RegisterBtn(
        b, RegisterButtonInt([&](Button* x, int i) { calls.push_back((x == b ? "bint " : "? ") + std::to_string(i)); }),
        num);
    p->RegisterBtn(b, RegisterGameObj([&](GameObject* go) { calls.push_back(go ? "go " + go->name : "go null"); }),
                   target);
    p->RegisterBtn(b, RegisterButtonLanguage([&](LanguageType l) {
                       calls.push_back("lang " + std::to_string(static_cast<int>(l)));
                   }),
                   lt);

    // The locals change after binding and before the tap. A binding that held references would
    // record "num 9" and "bool 0" instead of "num 2" and "bool 1".
    num = 9;
    flag = false;
    lt = LanguageType::Korean;
    b->gameObject()->name = "Renamed";  // the name is read at press time
    // The tap path uses the new name as well, since the object is looked up after the rename.
    Tap("Canvas/Renamed");
    EXPECT_EQ(calls, (std::vector<std::string>{"null", "name Renamed", "num 2", "bool 1", "two 10", "button", "bint 2",
                                               "go Target", "lang 3"}));

    // Binding again adds a second run; nothing removes the first.
    calls.clear();
    // Without this the nine handlers bound above would run too, giving 11 calls instead of 2.
    b->onClick.RemoveAllListeners();
    for (int i = 0; i < 2; ++i) p->RegisterBtn(b, RegisterNull([&] { calls.push_back("x"); }));
    Tap("Canvas/Renamed");
    EXPECT_EQ(calls.size(), 2u);
}

// RegisterClick replaces the stored handler, unlike RegisterBtn, which adds one. After two
// registrations a stays 0 and c becomes 1.
TEST(MyButtonTest, RunsTheLastRegisteredClick) {
    MyButton b;
    b.OnClick();  // nothing stored: nothing happens
    int a = 0, c = 0;
    b.RegisterClick([&] { ++a; });
    b.RegisterClick([&] { ++c; });
    b.OnClick();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(c, 1);
}

// Canvas/Window { tanchang { Message, Buy, Cancel }, Props { Gift, Num }, Tusi (inactive) }.
class MessageWindowTest : public Panels {
protected:
    // Builds the window by hand and fills in its references before Init runs. The frame after Init
    // completes the setup, and the tests then start from a closed window.
    void SetUp() override {
        Panels::SetUp();
        GameObject* w = Rect("Window", nullptr, {800, 600});
        win = w->AddComponent<MessageWindow>();
        GameObject* tan = Rect("tanchang", w, {600, 400});
        win->tanchang.Reset(tan);
        win->txtMessageTanKuang.Reset(Rect("Message", tan, {500, 100})->AddComponent<Text>());
        win->btnBuy.Reset(MakeButton("Buy", tan, {120, 60}, {-100, -120}, nullptr));
        win->btnCanel.Reset(MakeButton("Cancel", tan, {120, 60}, {100, -120}, nullptr));
        GameObject* props = Rect("Props", w, {400, 400});
        win->Props.Reset(props);
        win->gift.Reset(Rect("Gift", props, {10, 10})->AddComponent<Image>());
        win->giftnum.Reset(Rect("Num", props, {200, 50})->AddComponent<Text>());
        GameObject* tusi = Rect("Tusi", w, {400, 60});
        auto* ani = tusi->AddComponent<MessageAni>();
        ani->img.Reset(tusi->AddComponent<Image>());
        ani->txt.Reset(Rect("Txt", tusi, {400, 60})->AddComponent<Text>());
        // Over curve time 0 to 1 the position value climbs from 0 to 1 while the alpha value falls
        // from 1 to 0, so a toast rises as it fades.
        ani->positionAc = AnimationCurve::Linear(0, 0, 1, 1);
        ani->alphaAc = AnimationCurve::Linear(0, 1, 1, 0);
        // The template itself stays inactive. The toasts the tests look at are copies of it.
        tusi->SetActive(false);
        win->tusi.Reset(ani);
        win->Init();
        Frame();
    }
    // Live toasts: copies placed beside the window.
    std::vector<MessageAni*> Toasts() {
        // Only direct children of the canvas are searched, so the template under the window is not
        // counted. The list follows child order, which puts the oldest toast first. Fetch it again
        // after running frames, because expired toasts are gone by then.
        std::vector<MessageAni*> out;
        for (auto& c : canvasObj->children())
            if (auto* a = c->GetComponent<MessageAni>(); a && c->activeInHierarchy()) out.push_back(a);
        return out;
    }
    MessageWindow* win = nullptr;
};

TEST_F(MessageWindowTest, ConfirmRunsTheActionThenClosesWithTheSound) {
    EXPECT_EQ(MessageWindow::Instance, win);
    EXPECT_FALSE(win->gameObject()->activeSelf());
    std::vector<std::string> log;
    win->ShowMessageTangKuang("first", [&] { log.push_back("first"); });
    // The handler notes the state at the moment it runs: the window is still open and no sound has
    // played. This fixes the order as action first, then close and sound.
    win->ShowMessageTangKuang("Not enough coins", [&] {
        log.push_back(std::string("second open=") + (win->gameObject()->activeSelf() ? "1" : "0") +
                      " sounds=" + std::to_string(UISound::played().size()));
    });
    EXPECT_EQ(win->txtMessageTanKuang->text, "Not enough coins");
    EXPECT_FALSE(win->tusi->gameObject()->activeSelf());
    Tap("Canvas/Window/tanchang/Buy");
    EXPECT_EQ(log, (std::vector<std::string>{"second open=1 sounds=0"}));  // only the last action
    EXPECT_FALSE(win->gameObject()->activeSelf());
    EXPECT_EQ(UISound::played(), (std::vector<std::string>{"confirm"}));

    win->ShowMessageTangKuang("again", [&] { log.push_back("again"); });
    // Cancel must leave the log at its one entry, so the "again" action never runs.
    Tap("Canvas/Window/tanchang/Cancel");
    EXPECT_EQ(log.size(), 1u);  // cancel only closes
    EXPECT_FALSE(win->gameObject()->activeSelf());
    EXPECT_FALSE(win->tanchang->activeSelf());
}

TEST_F(MessageWindowTest, ToastsLiveTheirOwnTimeOnRealTimeWhilePaused) {
    win->ShowMessageTangKuang("popup", [] {});
    // The window is opened and closed first, so the toasts are requested from a closed window and
    // must not depend on it being open.
    win->Hide();
    // With the time scale at 0 scaled time stands still, so toasts can only move and expire on
    // real time.
    Time::SetTimeScale(0);
    win->ShowMessageTusi("one");
    Frames(6);  // 0.3 s
    win->ShowMessageTusi("two");
    Frames(6);
    win->ShowMessageTusi("");  // an empty toast still runs its course
    // An ASSERT, because the next lines index the first element.
    ASSERT_EQ(Toasts().size(), 3u);
    EXPECT_EQ(Toasts()[0]->txt->text, "one");
    EXPECT_GT(Toasts()[0]->transform()->localPosition().y, 0);  // rising
    Frames(6);                                                  // 0.9 s after the first
    EXPECT_EQ(Toasts().size(), 3u);
    Frames(3);  // 1.05 s after the first
    EXPECT_EQ(Toasts().size(), 2u);
    // The toasts start at 0, 0.3 and 0.6 s and each is gone 1.05 s later. That leaves two at 1.05
    // s, one at 1.35 s and none at 1.65 s.
    Frames(6);
    EXPECT_EQ(Toasts().size(), 1u);
    Frames(6);
    EXPECT_TRUE(Toasts().empty());
}

TEST_F(MessageWindowTest, GiftActionRunsOnceAtTheNextClose) {
    auto coin = Sprites::Load("coin");
    int runs = 0;
    win->ShowGiftOrAward(coin, "x100", [&] { ++runs; });
    EXPECT_TRUE(win->Props->activeSelf());
    EXPECT_EQ(win->giftnum->text, "x100");
    // The fixture made this image 10 by 10, so the size has to come from the sprite.
    EXPECT_EQ(win->gift->rectTransform()->sizeDelta, (Vector2{coin->width(), coin->height()}));
    win->ShowGiftOrAward(coin, "x200");  // no action: the earlier one stays
    win->Hide();
    EXPECT_EQ(runs, 1);
    // The first close used up the stored action, so a second close must leave the count at 1.
    win->Hide();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(win->Props->activeSelf());
}

}  // namespace
}  // namespace apex
