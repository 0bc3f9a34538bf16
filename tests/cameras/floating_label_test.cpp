#include "cameras/floating_label.h"

#include <gtest/gtest.h>

#include "core/tags.h"
#include "platform/physics/physics.h"
#include "support/ui_fixture.h"

namespace apex {
namespace {

// A camera at the origin looking down +Z, a label holder in front of it and its tag on the
// fixture's canvas (1920x1080, scale 1).
class NameTag : public test::UiFixture {
protected:
    void SetUp() override {
        // The base SetUp must run first, since it provides the canvas that the tag and its plate
        // are attached to.
        UiFixture::SetUp();
        cam = GameObject::Create("Camera")->AddComponent<Camera>();
        holder = GameObject::Create("Info")->transform();
        tag = canvasObj->AddComponent<FloatingLabel>();
        tag->mainCamera = cam;
        tag->anchor = holder;
        GameObject* plate = Rect("Tag", canvasObj, {220, 46});
        tag->label = plate->GetComponent<RectTransform>();
        // The pivot at the bottom centre is the point placed on the holder, so the plate grows
        // upwards and evenly to both sides.
        tag->label->pivot = {0.5f, 0};
        GameObject* rank = Rect("carRank", plate, {36, 40}, {5, 0});
        tag->rankText = rank->AddComponent<Text>();
        GameObject* name = Rect("racerName", plate, {150, 40}, {46, 0});
        for (GameObject* g : {rank, name}) {
            auto* rt = g->GetComponent<RectTransform>();
            // Both texts hang from the plate's left edge at mid-height, so they keep their offsets
            // of 5 and 46 when the plate gets wider.
            rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0.5f};
        }
        tag->nameText = name->AddComponent<Text>();
        tag->nameText->fontSize = 26;
        // A long name runs past its own 150 unit box without wrapping, so the plate has to be
        // widened to hold it.
        tag->nameText->horizontalOverflow = HorizontalWrapMode::Overflow;
    }
    Camera* cam = nullptr;
    Transform* holder = nullptr;
    FloatingLabel* tag = nullptr;
};

TEST_F(NameTag, StandsOverItsHolderAtTheSizeOfABoardOfTheHoldersScale) {
    // The scale is 20 / depth times the holder's scale, kept between 0.6 and 1.2. Depth 40 with a
    // holder scale of 2 gives 1, depth 10 would give 2 and is held at 1.2, and depth 100 would
    // give 0.2 and is held at 0.6.
    struct Case {
        float depth, holderScale, scale;
    } cases[] = {
        {20, 1, 1},      // the authored size at 20 units
        {40, 2, 1},      // the race camera doubles the holder at 40: the same size on screen
        {10, 1, 1.2f},   // near cars: grown, but only so far
        {100, 1, 0.6f},  // a holder nobody scales: shrunk, but kept readable
    };
    for (const Case& c : cases) {
        holder->SetPosition({2, 1, c.depth});
        holder->SetLocalScale({c.holderScale, c.holderScale, c.holderScale});
        Frame();
        ASSERT_TRUE(tag->label->gameObject()->activeSelf()) << c.depth;
        EXPECT_NEAR(tag->label->localScale().x, c.scale, 1e-3f) << c.depth << " units, holder " << c.holderScale;
        const Vector3 s = cam->WorldToScreenPoint(holder->position());
        const RectPx b = tag->label->Layout().ScreenBounds();
        EXPECT_NEAR(b.x + b.w / 2, s.x, 0.5f) << "centred over the holder";
        EXPECT_NEAR(b.y, s.y, 0.5f) << "its bottom edge on the holder";
    }
}

TEST_F(NameTag, HidesBehindTheCameraFarAwayAndBehindScenery) {
    DefineTagsAndLayers();
    struct Case {
        Vector3 at;
        bool shown;
    } cases[] = {{{0, 1, 30}, true}, {{0, 1, -5}, false}, {{0, 1, tag->maxDistance + 5}, false}};
    for (const Case& c : cases) {
        holder->SetPosition(c.at);
        Frame();
        EXPECT_EQ(tag->label->gameObject()->activeSelf(), c.shown) << c.at.z;
    }
    // A stand between the camera and the car hides its tag; cars do not. The sight line is
    // looked at again within a few frames, not at once.
    holder->SetPosition({0, 1, 30});
    GameObject* stand = GameObject::Create("Stand");
    stand->transform()->SetPosition({0, 1, 15});
    stand->AddComponent<BoxCollider>()->size = {6, 6, 1};
    for (const auto& [layer, shown] : {std::pair{"Car", true}, std::pair{"Scene", false}, std::pair{"Car", true}}) {
        stand->layer = Layers::NameToLayer(layer);
        Physics::SyncTransforms();
        for (int i = 0; i < FloatingLabel::kOcclusionFrames; ++i) Frame();
        EXPECT_EQ(tag->label->gameObject()->activeSelf(), shown) << "behind a " << layer << " collider";
    }
    stand->layer = Layers::NameToLayer("Scene");
    Physics::SyncTransforms();
    for (int i = 0; i < FloatingLabel::kOcclusionFrames; ++i) Frame();
    ASSERT_FALSE(tag->label->gameObject()->activeSelf());
    tag->hideBehindScenery = false;
    Frame();
    EXPECT_TRUE(tag->label->gameObject()->activeSelf());
    // A tag coming back into range looks at once, with no stale answer from before.
    tag->hideBehindScenery = true;
    holder->SetPosition({0, 1, tag->maxDistance + 5});
    for (int i = 0; i < 2 * FloatingLabel::kOcclusionFrames; ++i) Frame();
    holder->SetPosition({0, 1, 30});
    Frame();
    EXPECT_FALSE(tag->label->gameObject()->activeSelf()) << "hidden on its first frame back";
}

TEST_F(NameTag, WidensToTheNameInEitherScript) {
    holder->SetPosition({0, 0, 20});
    float widths[2] = {};
    const char* names[] = {"Li", "Maximilian Turner"};
    for (int i = 0; i < 2; ++i) {
        tag->nameText->text = names[i];
        // The width follows the text only when a frame runs, so each name needs one before the
        // plate is read.
        Frame();
        widths[i] = tag->label->sizeDelta.x;
    }
    EXPECT_GT(widths[1], widths[0] + 100);
    tag->nameText->text = "马克斯·特纳";
    Frame();
    const float cjk = tag->label->sizeDelta.x;
    // 46 is the name's left offset, and 5 * 20 is a lower bound for the text's own width, giving
    // 146.
    EXPECT_GT(cjk, 46 + 5 * 20) << "six wide characters";
    // Every glyph of the name lies inside the plate.
    const RectPx plate = tag->label->Layout().ScreenBounds();
    const UiLayout nl = tag->nameText->rectTransform()->Layout();
    const TextLayout laid = tag->nameText->Layout(nl.rect, nl.PixelScale());
    ASSERT_GE(laid.glyphs.size(), 5u);
    for (const LaidGlyph& g : laid.glyphs) {
        // Glyph boxes are in the text's local units, so both edges are converted to the screen
        // before they are compared with the plate.
        const Vector2 lo = nl.ToScreen({g.local.x, g.local.y}), hi = nl.ToScreen({g.local.x + g.local.w, g.local.y});
        EXPECT_GE(lo.x, plate.x);
        EXPECT_LE(hi.x, plate.x + plate.w);
    }
}

}  // namespace
}  // namespace apex
