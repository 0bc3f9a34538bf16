// Screens of every shape: how the canvas meets them, the safe area for thumb controls, and the
// check that finds pressable widgets cut off by the screen's edge.
#include "platform/ui/screen_fit.h"

#include <sstream>

#include "platform/app/console.h"
#include "platform/ui/rect_transform.h"
#include "support/screen_shapes.h"
#include "support/ui_fixture.h"

namespace apex::test {
namespace {

class ScreenFit : public UiFixture {
protected:
    void TearDown() override {
        Screen::SetReportedInsets(std::nullopt);
        UiFixture::TearDown();
    }
    // A pressable square in a corner of the 1920x1080 reference, centre-anchored.
    Button* Corner(const std::string& name, Vector2 pos) { return MakeButton(name, nullptr, {160, 160}, pos, nullptr); }
};

TEST_F(ScreenFit, ExpandKeepsTheReferenceRectangleOnEveryShape) {
    Corner("TopLeft", {-880, 460});
    Corner("BottomRight", {880, -460});
    struct Case {
        ScreenMatchMode mode;
        float match;
        const char* cutAt;  // shapes where a corner falls off
    } cases[] = {
        {ScreenMatchMode::Expand, 0, ""},
        {ScreenMatchMode::MatchWidthOrHeight, 0, "19.5:9 "},  // scaled by width: top and bottom fall off
        {ScreenMatchMode::MatchWidthOrHeight, 1, "4:3 "},     // scaled by height: the sides fall off
        {ScreenMatchMode::Shrink, 0, "19.5:9 4:3 "},
    };
    for (const Case& c : cases) {
        canvas->screenMatchMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        std::string cut;
        for (const ScreenShape& s : kScreenShapes) {
            UseShape(s);
            Frame();
            if (!CutOff().empty()) cut += std::string(s.name) + " ";
        }
        EXPECT_EQ(cut, c.cutAt) << "mode " << static_cast<int>(c.mode) << " match " << c.match;
    }
}

TEST_F(ScreenFit, TheCheckListsOnlyPressableWidgetsAFingerCouldReach) {
    canvas->screenMatchMode = ScreenMatchMode::Expand;
    UseShape(kScreenShapes[0]);
    Corner("Off", {1000, 0});                                                // half past the right edge
    Rect("Picture", nullptr, {300, 300}, {1000, 0})->AddComponent<Image>();  // not pressable
    Corner("Disabled", {1000, 200})->interactable = false;                   // refuses presses
    Corner("Hidden", {1000, -200})->gameObject()->SetActive(false);
    // A scrolling list: an item scrolled out of the view cannot be reached; the view is on screen.
    GameObject* view = Rect("List", nullptr, {400, 400}, {0, 0});
    view->AddComponent<RectMask2D>();
    MakeButton("Scrolled", view, {100, 100}, {0, 2000}, nullptr);
    MakeButton("Shown", view, {100, 100}, {0, 0}, nullptr);
    Frame();
    const std::string cut = CutOff();
    EXPECT_NE(cut.find("Canvas/Off at"), std::string::npos) << cut;
    EXPECT_EQ(std::count(cut.begin(), cut.end(), '\n'), 1) << cut;
}

TEST_F(ScreenFit, ThumbControlsUnderASafeAreaKeepClearOfTheShortEnds) {
    canvas->screenMatchMode = ScreenMatchMode::Expand;
    GameObject* safe = GameObject::Create("Safe", canvasObj);
    safe->AddComponent<SafeArea>();
    // Steering in the bottom-left corner of the safe area, brake in the bottom-right.
    GameObject* left = MakeButton("SteerLeft", safe, {200, 200}, {0, 0}, nullptr)->gameObject();
    auto* l = left->GetComponent<RectTransform>();
    l->anchorMin = l->anchorMax = l->pivot = {0, 0};
    GameObject* right = MakeButton("Brake", safe, {200, 200}, {0, 0}, nullptr)->gameObject();
    auto* r = right->GetComponent<RectTransform>();
    r->anchorMin = r->anchorMax = r->pivot = {1, 0};
    struct Case {
        ScreenShape shape;
        std::optional<ScreenInsets> reported;
        float leftEdge;  // where the steering button starts, pixels
    } cases[] = {
        {kScreenShapes[0], std::nullopt, 0},
        {kScreenShapes[1], std::nullopt, 54},  // a long phone: 5% of the height at each end
        {kScreenShapes[2], std::nullopt, 0},
        {kScreenShapes[1], ScreenInsets{120, 30, 0, 20}, 120},  // what the phone says wins
    };
    for (const Case& c : cases) {
        Screen::SetReportedInsets(c.reported);
        UseShape(c.shape);
        Frame();
        EXPECT_EQ(CutOff(safe), "") << c.shape.name;
        const RectPx lb = ui::LayoutOf(*left).ScreenBounds(), rb = ui::LayoutOf(*right).ScreenBounds();
        EXPECT_NEAR(lb.x, c.leftEdge, 0.5f) << c.shape.name;
        EXPECT_NEAR(rb.x + rb.w, c.shape.width - Screen::safeInsets().right, 0.5f) << c.shape.name;
        EXPECT_NEAR(lb.y, Screen::safeInsets().bottom, 0.5f) << c.shape.name;
    }
    // Without the safe area the same corner button reaches into the notch.
    left->transform()->SetParent(canvasObj->transform(), false);
    Screen::SetReportedInsets(std::nullopt);
    UseShape(kScreenShapes[1]);
    Frame();
    EXPECT_NE(CutOff(canvasObj).find("SteerLeft"), std::string::npos);
    EXPECT_EQ(CutOff(), "");
}

TEST_F(ScreenFit, TheConsoleCheckFailsTheLineAndNamesWhatIsCutOff) {
    RegisterScreenFitCommands();
    canvas->screenMatchMode = ScreenMatchMode::Expand;
    UseShape(kScreenShapes[1]);
    GameObject* hud = Rect("Hud", nullptr, {1920, 1080});
    Corner("Fine", {0, 0});
    MakeButton("Nitro", hud, {160, 160}, {1060, -400}, nullptr);  // on screen, but in the right-hand notch
    Frame();
    auto run = [](const std::string& line) {
        std::ostringstream out;
        try {
            Console::Execute(
                line, [] {}, out);
        } catch (const ConsoleError& e) {
            return std::string("error: ") + e.what();
        }
        return out.str();
    };
    EXPECT_EQ(run("offscreen"), "offscreen: none at 2340x1080\n");
    const std::string safe = run("offscreen safe Canvas/Hud");
    EXPECT_NE(safe.find("1 pressable widget(s) reach outside the safe area at 2340x1080"), std::string::npos) << safe;
    EXPECT_NE(safe.find("Canvas/Hud/Nitro at"), std::string::npos) << safe;
    struct Case {
        const char* line;
        const char* message;
    } bad[] = {
        {"offscreen all", "usage: offscreen, or offscreen safe PATH"},
        {"offscreen safe", "needs the PATH of the thumb controls"},
        {"offscreen safe Canvas/Nowhere", "no object \"Canvas/Nowhere\""},
    };
    for (const Case& c : bad)
        EXPECT_NE(run(c.line).find(c.message), std::string::npos) << c.line << ": " << run(c.line);
    hud->SetActive(false);
    EXPECT_NE(run("offscreen safe Canvas/Hud").find("is inactive"), std::string::npos);
}

}  // namespace
}  // namespace apex::test
