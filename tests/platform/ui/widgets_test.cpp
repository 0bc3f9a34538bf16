/*
 * Drives the UI widgets from the outside and checks the numbers they produce: canvas scale,
 * rectangle corners, click counts, slider values, console text, drawn triangles, sprite pixels and
 * curve values. The UI tests build objects under the fixture's canvas, then either send touches
 * and run frames or call Draw2D::BuildFrame and read back its vertices. Positions are written in
 * canvas units and turned into pixels by Px, so a test that resizes the screen must work with the
 * new scale. The sprite and curve tests need no canvas; one sprite test swaps the process-wide
 * asset root and has to put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/app/console.h"
#include "platform/core/json_private.h"
#include "platform/render/material.h"
#include "platform/resources/assets.h"
#include "platform/ui/animation_curve.h"
#include "platform/ui/sprite.h"
#include "support/ui_fixture.h"

namespace apex {
namespace {
using test::UiFixture;

// The reference canvas is 1920x1080. A match of 0 takes the width ratio, 1 the height ratio, and
// values between blend them as powers: at 2400x1080 the ratios are 1.25 and 1, so 0.5 gives
// 1.25^0.5 * 1^0.5 = sqrt(1.25), not the average 1.125.
struct ScaleCase {
    int w, h;
    float match, expected;
};
class CanvasScale : public UiFixture, public ::testing::WithParamInterface<ScaleCase> {};
TEST_P(CanvasScale, BlendsWidthAndHeightRatios) {
    const ScaleCase c = GetParam();
    Screen::SetSize(c.w, c.h);
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4f);
    // Whatever the match, the canvas size in its own units times the scale must give back the
    // screen's width in pixels.
    EXPECT_NEAR(canvas->size().x * canvas->scaleFactor(), c.w, 1e-2f);
}
INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{1920, 1080, 0, 1}, ScaleCase{1280, 720, 0, 2.f / 3},
                                           ScaleCase{1280, 720, 1, 2.f / 3}, ScaleCase{2400, 1080, 0, 1.25f},
                                           ScaleCase{2400, 1080, 1, 1}, ScaleCase{2400, 1080, 0.5f, std::sqrt(1.25f)}));

TEST_F(UiFixture, RectLayoutFollowsAnchorsPivotAndPosition) {
    Screen::SetSize(960, 540);  // canvas scale 0.5
    GameObject* panel = Rect("Panel", nullptr, {400, 200}, {100, 50});
    GameObject* bar = Rect("Bar", panel, {-40, 20});
    auto* rt = bar->GetComponent<RectTransform>();
    // With the anchors a full panel width apart, sizeDelta.x is added to that width: 400 - 40 =
    // 360 units, an inset of 20 units or 10 px at each side. The y anchors coincide, so there
    // sizeDelta.y is the plain height, 20 units or 10 px.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};  // stretched along the panel's top edge
    // A pivot at the top hangs the bar down from the anchor line, so its top edge meets the
    // panel's and its bottom lies 10 px lower.
    rt->pivot = {0.5f, 1};
    UiLayout l = rt->Layout();
    // Panel centre at (480 + 50, 270 + 25) px; half size (100, 50) px.
    Vector2 bl = l.Corner(0), tr = l.Corner(2);
    EXPECT_NEAR(bl.x, 530 - 100 + 10, 1e-3);
    EXPECT_NEAR(tr.x, 530 + 100 - 10, 1e-3);
    EXPECT_NEAR(tr.y, 295 + 50, 1e-3);
    EXPECT_NEAR(bl.y, 295 + 50 - 10, 1e-3);
    // rect() is in canvas units, unlike the corners above: 360 here, 180 px on screen.
    EXPECT_NEAR(rt->rect().w, 360, 1e-3);
}

TEST_F(UiFixture, HitTestingTakesTheTopmostRaycastTargetInSiblingOrder) {
    int back = 0, front = 0;
    MakeButton("Back", nullptr, {300, 300}, {0, 0}, &back);
    Button* f = MakeButton("Front", nullptr, {100, 100}, {50, 0}, &front);
    // This point is inside both buttons: Back spans -150 to 150 across, Front 0 to 100. Front was
    // made later, so it is on top and takes the click alone.
    Touch(Px(50, 0));
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);

    // A decorative graphic above both lets the touch through.
    GameObject* deco = Rect("Deco", nullptr, {500, 500});
    deco->AddComponent<Image>()->raycastTarget = false;
    Touch(Px(50, 0));
    EXPECT_EQ(front, 2);

    // A label inside a button routes to the button.
    GameObject* label = Rect("Label", f->gameObject(), {80, 40});
    label->AddComponent<Text>()->text = "Go";
    Touch(Px(50, 0));
    EXPECT_EQ(front, 3);

    // Moving the front button first puts it under the back one.
    f->gameObject()->SetSiblingIndex(0);
    Touch(Px(50, 0));
    EXPECT_EQ(front, 3);
    EXPECT_EQ(back, 1);
}

TEST_F(UiFixture, DisabledButtonsBlockAndIgnoreTouches) {
    int back = 0, front = 0;
    MakeButton("Back", nullptr, {300, 300}, {0, 0}, &back);
    Button* f = MakeButton("Front", nullptr, {100, 100}, {0, 0}, &front);
    // A button that refuses presses still takes the hit, so the touch must not fall through to
    // Back, which covers the same point.
    f->interactable = false;
    Touch(Px(0, 0));
    EXPECT_EQ(front, 0);
    EXPECT_EQ(back, 0);
    Frame();
    EXPECT_EQ(f->GetComponent<Image>()->tint, f->disabledColor);

    f->gameObject()->SetActive(false);  // inactive objects take no touches at all
    Touch(Px(0, 0));
    EXPECT_EQ(back, 1);
}

TEST_F(UiFixture, ClickNeedsTheFingerToLiftOverThePressedObject) {
    int clicks = 0, ups = 0, downs = 0;
    Button* b = MakeButton("B", nullptr, {100, 100}, {0, 0}, &clicks);
    auto* l = EventTriggerListener::Get(b->gameObject());
    l->onDown = [&](GameObject*) { ++downs; };
    l->onUp = [&](GameObject*) { ++ups; };
    // Pressed at the centre and lifted 400 units away, well past the button's edge at 50. The
    // release still goes to the object that was pressed, but no click follows.
    Touch(Px(0, 0), Px(400, 0));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 0);
    Touch(Px(10, 10));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, MaskClipsHitsOutsideIt) {
    GameObject* view = Rect("View", nullptr, {100, 100});
    view->AddComponent<RectMask2D>();
    int clicks = 0;
    // The item spans 100 to 200 upwards and the view only -50 to 50, so the touch is on the item's
    // rectangle yet outside the mask.
    MakeButton("Item", view, {100, 100}, {0, 150}, &clicks);  // scrolled out of the view
    Touch(Px(0, 150));
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiFixture, SliderFollowsDragAcrossItsRectangle) {
    GameObject* s = Rect("Slider", nullptr, {400, 40});
    s->AddComponent<Image>();
    auto* slider = s->AddComponent<Slider>();
    GameObject* fill = Rect("Fill", s, {0, 0});
    auto* frt = fill->GetComponent<RectTransform>();
    // The fill starts at the slider's left edge, and the slider moves anchorMax.x to its value, so
    // the fill's width follows it.
    frt->anchorMin = {0, 0};
    slider->fillRect.Reset(frt);
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    // The slider spans -200 to 200, so the value is (x + 200) / 400: -100 gives 0.25 on the press
    // itself, before any movement, and 100 gives 0.75. Each touch state needs its own Frame to be
    // seen.
    Input::SetTouches({{0, Px(-100, 0), {0, 0}, TouchPhase::Began}});
    Frame();
    Input::SetTouches({{0, Px(100, 0), {200, 0}, TouchPhase::Moved}});
    Frame();
    // The finger is now past the right edge at 200, but the drag stays with the slider; 500 / 400
    // is held to 1.
    Input::SetTouches({{0, Px(300, 0), {200, 0}, TouchPhase::Moved}});
    Frame();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.25f, 1e-4);
    EXPECT_NEAR(seen[1], 0.75f, 1e-4);
    EXPECT_NEAR(seen[2], 1.f, 1e-4);  // clamped past the end
    EXPECT_FLOAT_EQ(frt->anchorMax.x, 1.f);
}

TEST_F(UiFixture, ConsoleTapsAndPrintsWidgets) {
    int clicks = 0;
    Button* b = MakeButton("Play", nullptr, {100, 100}, {0, 0}, &clicks);
    GameObject* label = Rect("Label", b->gameObject(), {80, 40});
    label->AddComponent<Text>()->text = "开始 Go";
    GameObject* bar = Rect("Bar", nullptr, {100, 10});
    auto* img = bar->AddComponent<Image>();
    img->type = ImageType::Filled;
    img->fillAmount = 0.25f;
    std::function<void()> step = [this] { Frame(); };
    std::ostringstream out;

    // The path names the label, but the press reaches the button that holds it. The step callback
    // lets the console run the frames a press needs.
    Console::Execute("tap Canvas/Play/Label", step, out);
    EXPECT_EQ(clicks, 1);
    Console::Execute("print Canvas/Play/Label", step, out);
    Console::Execute("print Canvas/Bar", step, out);
    b->interactable = false;
    Console::Execute("print Canvas/Play", step, out);
    // The stream collects every command so far, so an exact match also shows that tap printed
    // nothing.
    EXPECT_EQ(out.str(), "active=1 text=\"开始 Go\"\nactive=1 fill=0.25\nactive=1 interactable=0\n");

    EXPECT_THROW(Console::Execute("tap Canvas/Play", step, out), ConsoleError);
    // A console press lands in the middle of the widget, as a finger would.
    GameObject* vol = Rect("Volume", nullptr, {400, 40}, {300, 0});
    auto* slider = vol->AddComponent<Slider>();
    Console::Execute("tap Canvas/Volume", step, out);
    EXPECT_NEAR(slider->value(), 0.5f, 1e-3f);
    // Made pressable again first, so that being inactive is the only reason left for the next tap
    // to fail.
    b->interactable = true;
    b->gameObject()->SetActive(false);
    EXPECT_THROW(Console::Execute("tap Canvas/Play", step, out), ConsoleError);
    EXPECT_EQ(clicks, 1);
}

// Sum of the areas of the frame's triangles, in pixels.
float DrawnArea() {
    const auto& v = Draw2D::vertices();
    const auto& ix = Draw2D::indices();
    float area = 0;
    // Half the cross product of two edges is a triangle's area, and fabs makes the winding
    // irrelevant. Overlapping triangles count twice, so overdraw shows up as too much area. A
    // frame without indices gives 0.
    for (size_t i = 0; i + 2 < ix.size(); i += 3) {
        Vector2 a = v[ix[i]].position, b = v[ix[i + 1]].position, c = v[ix[i + 2]].position;
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

// The bar is 200x100 px centred at x = 960, so it runs from 860 to 1060. A quarter filled from
// origin 0 covers 860 to 910, and from origin 1 covers 1010 to 1060.
struct FillCase {
    FillMethod method;
    int origin;
    float amount;
    float minX, maxX;  // expected horizontal extent in pixels (NaN: not checked)
};
class ImageFill : public UiFixture, public ::testing::WithParamInterface<FillCase> {};
TEST_P(ImageFill, CoversTheFilledFraction) {
    const FillCase c = GetParam();
    GameObject* g = Rect("Bar", nullptr, {200, 100});
    auto* img = g->AddComponent<Image>();
    img->type = ImageType::Filled;
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = c.amount;
    Draw2D::BuildFrame();
    EXPECT_NEAR(DrawnArea(), 200 * 100 * c.amount, 200 * 100 * 0.002f);
    // Only minX is tested, so a case must set both bounds or neither. The empty fill needs NaN:
    // with no vertices, lo and hi would keep their starting values.
    if (!std::isnan(c.minX)) {
        float lo = 1e9f, hi = -1e9f;
        for (auto& vx : Draw2D::vertices()) lo = std::min(lo, vx.position.x), hi = std::max(hi, vx.position.x);
        EXPECT_NEAR(lo, c.minX, 1e-3);
        EXPECT_NEAR(hi, c.maxX, 1e-3);
    }
}
INSTANTIATE_TEST_SUITE_P(Methods, ImageFill,
                         ::testing::Values(FillCase{FillMethod::Horizontal, 0, 0.25f, 860, 910},
                                           FillCase{FillMethod::Horizontal, 1, 0.25f, 1010, 1060},
                                           FillCase{FillMethod::Vertical, 0, 0.6f, 860, 1060},
                                           FillCase{FillMethod::Radial360, 0, 0.5f, 860, 960},
                                           FillCase{FillMethod::Radial360, 2, 0.125f, NAN, NAN},
                                           FillCase{FillMethod::Radial360, 0, 1.f, 860, 1060},
                                           FillCase{FillMethod::Horizontal, 0, 0.f, NAN, NAN}));

TEST_F(UiFixture, SlicedImageKeepsItsBorderAndPreserveAspectFits) {
    auto sprite = Sprites::Load("panel");
    GameObject* g = Rect("Panel", nullptr, {600, 300});
    auto* img = g->AddComponent<Image>();
    img->sprite = sprite;
    img->type = ImageType::Sliced;
    img->sliceBorder = 32;
    Draw2D::BuildFrame();
    // Nine patches with four vertices of their own, none shared between neighbours.
    ASSERT_EQ(Draw2D::vertices().size(), 9u * 4);
    // The bottom-left patch is 32 px square and maps to the sprite's 32 px corner.
    EXPECT_NEAR(Draw2D::vertices()[2].position.x - Draw2D::vertices()[0].position.x, 32, 1e-3);
    EXPECT_NEAR(Draw2D::vertices()[2].uv.x, 32.f / sprite->width(), 1e-5);

    img->type = ImageType::Simple;
    img->preserveAspect = true;  // square sprite in a 2:1 rectangle
    // The largest square inside 600x300 has sides of 300.
    EXPECT_NEAR(img->DrawRect(g->GetComponent<RectTransform>()->rect()).w, 300, 1e-3);
    img->SetNativeSize();
    EXPECT_EQ(g->GetComponent<RectTransform>()->sizeDelta, (Vector2{sprite->width(), sprite->height()}));
}

TEST(Sprites, EveryCommittedSpriteLoadsAndUnknownNamesFail) {
    for (const char* name : {"panel", "button", "toast", "coin", "diamond", "nitro", "star", "star_empty", "lock",
                             "arrow", "flag", "circle", "white"}) {
        auto s = Sprites::Load(name);
        ASSERT_TRUE(s) << name;
        EXPECT_GT(s->width(), 0) << name;
        // Nothing held until drawn; then the file's own pixels.
        EXPECT_FALSE(s->texture->holdsPixels()) << name;
        std::string error;
        // Decoding the file separately gives pixels to compare with. The holdsPixels check has to
        // come before pixels() is called on the sprite's texture, since that call must deliver
        // them.
        auto fresh = Textures::Decode(*Assets::ReadText("sprites/" + std::string(name) + ".png"), {}, error);
        ASSERT_TRUE(fresh) << name << ": " << error;
        EXPECT_EQ(s->texture->pixels(), fresh->pixels()) << name;
    }
    try {
        Sprites::Load("no_such_sprite");
        FAIL();
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("sprites/no_such_sprite.png"), std::string::npos);
    }
    EXPECT_THROW(Sprites::Load("../secret"), DataError);
}

// Sprites give their pixels back until drawn, but a damaged file still fails the load that names it.
TEST(Sprites, DamagedFileFailsItsLoad) {
    std::ifstream in(std::string(APEX_SOURCE_DIR) + "/assets/sprites/coin.png", std::ios::binary);
    std::string png(std::istreambuf_iterator<char>(in), {});
    png.resize(png.size() / 2);  // the header and half the pixel data
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto root = std::filesystem::temp_directory_path() / ("apex-sprites-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "sprites");
    // The unnamed stream is destroyed at the end of this statement, so the file is written and
    // closed before the load reads it.
    std::ofstream(root / "sprites/broken.png", std::ios::binary) << png;
    const std::string previous = Assets::Root();
    Assets::SetRoot(root.string());
    try {
        Sprites::Load("broken");
        // ADD_FAILURE carries on, where FAIL would return from the test and leave the asset root
        // pointing at the temporary folder.
        ADD_FAILURE() << "a damaged sprite loaded";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("sprites/broken.png: not a readable PNG"), std::string::npos) << e.what();
    }
    Assets::SetRoot(previous);
    std::filesystem::remove_all(root);
}

TEST(AnimationCurveTest, EvaluatesHermiteSegmentsAndHoldsOutside) {
    AnimationCurve lin = AnimationCurve::Linear(0, 0, 1, 10);
    EXPECT_FLOAT_EQ(lin.Evaluate(0.5f), 5);
    EXPECT_FLOAT_EQ(lin.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(lin.Evaluate(2), 10);
    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    // 3 * 0.25^2 - 2 * 0.25^3 = 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6);  // smoothstep
    // Keys are time, value, in tangent, out tangent. At 0.1, a fifth of the first segment, the out
    // tangent adds 0.128 * 4 * 0.5 = 0.256 and the end value 0.104, so the curve is at 0.36, above
    // the 0.2 of a straight line.
    AnimationCurve bump({{0, 0, 0, 4}, {0.5f, 1, 0, 0}, {1, 0, -4, 0}});
    EXPECT_FLOAT_EQ(bump.Evaluate(0.5f), 1);
    EXPECT_GT(bump.Evaluate(0.1f), 0.1f * 2);  // steep start from the tangent
    // A curve without keys evaluates to 0, and one with a single key holds that key's value at
    // other times too.
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.3f), 0);
    EXPECT_FLOAT_EQ(AnimationCurve({{0.2f, 7, 0, 0}}).Evaluate(5), 7);
}

TEST(AnimationCurveTest, ReadsAuthoredKeysAndRejectsBadOnes) {
    // Reading needs a context, but a curve refers to no objects or prefabs, so these stubs do
    // nothing.
    struct Ctx : ReadContext {
        void DeferPath(const std::string&, std::function<void(GameObject*)>) override {}
        GameObject* PrefabTemplate(const std::string&) override { return nullptr; }
    } ctx;
    AnimationCurve c;
    // One list may mix the two forms of a key: a [time, value] pair and an object with named
    // fields.
    FieldTraits<AnimationCurve>::Read(c, Json::parse(R"([[0, 0], {"time": 1, "value": 2, "inTangent": 2}])"), ctx);
    ASSERT_EQ(c.length(), 2u);
    EXPECT_FLOAT_EQ(c.keys()[1].inTangent, 2);
    // In order: not a list, times running backwards, a pair without its value, an object without
    // its value, and an unknown field.
    for (const char* bad :
         {R"(5)", R"([[1, 0], [0, 1]])", R"([[0]])", R"([{"time": 0}])", R"([{"time": 0, "value": 1, "x": 2}])"})
        EXPECT_THROW(FieldTraits<AnimationCurve>::Read(c, Json::parse(bad), ctx), FieldError) << bad;
}

}  // namespace
}  // namespace apex
