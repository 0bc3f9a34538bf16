/*
 * Exercises UI transitions and self-running widget effects by counting frames. A test builds a
 * widget on the fixture's canvas, starts an effect, steps frames and checks what the widget shows.
 * The counts rest on the fixture's default step of 0.05 s, so 20 frames make one second. Some
 * tests set the time scale to zero, which separates effects that follow scaled time from those
 * that follow real time.
 */
#include <gtest/gtest.h>

#include "platform/ui/sprite.h"
#include "support/ui_fixture.h"
#include "ui/time_wj.h"
#include "ui/ui_animation.h"
#include "ui/ui_components.h"
#include "ui/ui_sound.h"

namespace apex {
namespace {

// The animation component sits on an object of its own, so hiding or destroying a widget under
// test does not take the running transitions with it.
class Animations : public test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The list of played sounds is static, so entries from an earlier test would upset the
        // exact comparison in the countdown test.
        UISound::ClearPlayed();
        GameObject* g = GameObject::Create("Runner");
        g->AddComponent<TimeWJ>();
        anim = g->AddComponent<UIAnimation>();
    }
    UIAnimation* anim = nullptr;
};

TEST_F(Animations, CountingTextOnlyGoesUpAndEndsAtTheTarget) {
    Text* t = Rect("Score", nullptr, {200, 50})->AddComponent<Text>();
    // A marker that is not a number, to tell a label nobody has written to from one that shows a
    // count.
    t->text = "old";
    std::vector<int> written;
    anim->TransFontNum(t, 100, 400, 1.f);
    for (int i = 0; i < 30; ++i) {
        Frame();
        // Records a value only when the label changes. Until the first write it compares with the
        // marker, so stoi is not handed "old".
        if (written.empty() ? t->text != "old" : std::to_string(written.back()) != t->text)
            written.push_back(std::stoi(t->text));
    }
    ASSERT_GT(written.size(), 5u);
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
    EXPECT_EQ(written.back(), 400);

    // Neither a falling range (400 to 100) nor an empty one (5 to 5) writes to the label, not even
    // its end value.
    t->text = "old";
    anim->TransFontNum(t, 400, 100, 1.f);
    anim->TransFontNum(t, 5, 5, 1.f);
    Frames(30);
    EXPECT_EQ(t->text, "old");
}

TEST_F(Animations, TransitionsWaitAFrameThenEndExactlyAtTheTarget) {
    auto* rt = Rect("Banner", nullptr, {100, 100})->GetComponent<RectTransform>();
    // Most of these decimals have no exact binary form, so a position built up from steps could
    // miss the target by a rounding error; the equality check below would catch that.
    const Vector3 from{0.1f, 0.7f, 0}, to{0.3f, 1.1f, 0.2f};
    rt->SetLocalPosition(from);
    anim->TransfromPosition(rt, {5, 5, 5}, to, 0.3f);  // the start value is not applied
    Frame();                                           // the zero wait lasts until this frame, then one frame more
    EXPECT_EQ(rt->localPosition(), from);
    Frame();
    EXPECT_NE(rt->localPosition(), from);
    // The move lasts 0.3 s, about six frames, so 20 leave ample room for the wait before it.
    Frames(20);
    EXPECT_EQ(rt->localPosition(), to);  // exact, not merely close

    // Rotation jumps to its start at once; colour and scale land on their targets.
    anim->TransfromRatote(rt->transform(), {0, 0, 30}, {0, 0, 90}, 0.3f);
    EXPECT_NEAR(rt->transform()->localEulerAngles().z, 30, 1e-3);
    Image* img = rt->gameObject()->AddComponent<Image>();
    rt->gameObject()->SetActive(false);
    anim->TransfromColor(img, {1, 1, 1, 0}, {0.2f, 0.4f, 0.6f, 0.9f}, 0.3f);
    // The last argument is a wait of 0.1 s, so this ends about 0.4 s in, well inside the one
    // second stepped next.
    anim->TransfromScale(rt, {1, 1, 1}, {1.3f, 1.3f, 1}, 0.3f, 0.1f);
    Frames(20);
    EXPECT_TRUE(rt->gameObject()->activeSelf());  // the colour transition shows its image
    EXPECT_EQ(img->color, (Color{0.2f, 0.4f, 0.6f, 0.9f}));
    EXPECT_EQ(rt->localScale(), (Vector3{1.3f, 1.3f, 1}));
    EXPECT_NEAR(rt->transform()->localEulerAngles().z, 90, 1e-3);
}

TEST_F(Animations, TransitionsStandStillWhilePausedAndEndWithTheirTarget) {
    auto* rt = Rect("Banner", nullptr, {100, 100})->GetComponent<RectTransform>();
    Time::SetTimeScale(0);
    anim->TransfromPosition(rt, {0, 0, 0}, {100, 0, 0}, 0.3f, 0, true);
    Frames(20);
    EXPECT_EQ(rt->localPosition(), (Vector3{0, 0, 0}));
    Time::SetTimeScale(1);
    Frames(20);
    EXPECT_EQ(rt->localPosition(), (Vector3{100, 0, 0}));
    EXPECT_FALSE(rt->gameObject()->activeSelf());  // hidden at the end

    // Three frames are 0.15 s, short of both the 0.2 s hide and the 1 s scale. Both are therefore
    // still under way when their target is destroyed, and the 30 frames after that carry them past
    // their planned ends.
    GameObject* gone = Rect("Gone", nullptr, {10, 10});
    anim->TransfromScale(gone->GetComponent<RectTransform>(), {1, 1, 1}, {2, 2, 2}, 1.f);
    anim->ShowOrHideObject(gone, 0.2f, false);
    Frames(3);
    Destroy(gone);
    EXPECT_NO_THROW(Frames(30));
}

TEST_F(Animations, PauseCountdownRunsItsActionOnceAfterOneRealSecond) {
    GameObject* g = Rect("Count", nullptr, {100, 100});
    auto* pa = g->AddComponent<PauseAni>();
    pa->img.Reset(g->AddComponent<Image>());
    // The pictures are used from the back: index 2 stands for 3, and index 0 comes last.
    pa->daosu = {Sprites::Load("star"), Sprites::Load("coin"), Sprites::Load("diamond")};
    g->SetActive(false);
    Frame();
    // With scaled time stopped, the countdown can only advance on real time.
    Time::SetTimeScale(0);
    int runs = 0;
    float ranAt = -1;
    const float start = Time::realtimeSinceStartup();
    pa->Show([&] {
        ++runs;
        ranAt = Time::realtimeSinceStartup() - start;
    });
    EXPECT_EQ(pa->img->sprite->name, "diamond");  // shows 3 first
    // Ten frames are 0.5 s. Three pictures share one second, so the middle one is due from about
    // 0.33 s to 0.67 s.
    Frames(10);
    EXPECT_EQ(pa->img->sprite->name, "coin");
    // This goes on to 2.5 s in total, long enough for an unwanted second run of the action to show
    // up.
    Frames(40);
    EXPECT_EQ(runs, 1);
    // The tolerance is a little over one 0.05 s frame, the finest step at which the end can be
    // noticed.
    EXPECT_NEAR(ranAt, 1.0f, 0.06f);
    EXPECT_FALSE(g->activeSelf());
    EXPECT_EQ(UISound::played(), (std::vector<std::string>{"go1", "go1", "go1", "go4"}));
}

TEST_F(Animations, SettleStampShownAgainCompletesAtItsFirstFrame) {
    GameObject* g = Rect("Stamp", nullptr, {100, 100});
    auto* s = g->AddComponent<SettleAni>();
    s->img.Reset(g->AddComponent<Image>());
    // Scale falls from 2 to 1 while alpha rises from 0 to 1, both over one second.
    s->scaleAc = AnimationCurve::Linear(0, 2, 1, 1);
    s->alphaAc = AnimationCurve::Linear(0, 0, 1, 1);
    s->SetEnabled(false);
    int done = 0;
    s->OnComplete = [&] { ++done; };
    s->ShowAni();
    Frames(10);
    EXPECT_EQ(done, 0);
    // Now 25 frames, or 1.25 s, have passed, and the one second showing must have ended exactly
    // once.
    Frames(15);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(g->activeSelf());                            // the stamp stays
    // A last sample at 0.95 s on the line from 2 to 1 gives 1.05, which is why the check allows
    // 0.1.
    EXPECT_NEAR(g->transform()->localScale().x, 1.f, 0.1f);  // the curve sampled just before the end
    // The second showing is expected to finish after a single frame, not after another full
    // second.
    s->ShowAni();
    Frame();
    EXPECT_EQ(done, 2);
}

TEST_F(Animations, RankBadgeRejectsPositionsWithoutAPicture) {
    GameObject* g = Rect("Rank", nullptr, {100, 100});
    auto* r = g->AddComponent<RankAni>();
    r->img.Reset(g->AddComponent<Image>());
    r->sps = {Sprites::Load("star"), Sprites::Load("coin")};
    // Positions count from 1, so 2 picks index 1. With two pictures, 0 and 3 are the nearest
    // values outside the range.
    r->SetImg(2);
    EXPECT_EQ(r->img->sprite->name, "coin");
    EXPECT_THROW(r->SetImg(3), DataError);
    EXPECT_THROW(r->SetImg(0), DataError);
}

TEST_F(Animations, DelayHidesTheTreeThenShowsItAll) {
    GameObject* g = Rect("Late", nullptr, {100, 100});
    GameObject* child = Rect("Child", g, {10, 10});
    g->AddComponent<Delay>()->delayTime = 0.5f;
    // The first frame hides the tree. Eight more make 0.45 s, still short of the 0.5 s delay, and
    // another three make 0.6 s, past it.
    Frame();
    EXPECT_FALSE(g->activeSelf());
    EXPECT_FALSE(child->activeSelf());
    Frames(8);
    EXPECT_FALSE(g->activeSelf());
    Frames(3);
    EXPECT_TRUE(g->activeSelf());
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(Animations, PulsesStayInRangeAndHandBreathesTowardsDoubleFirst) {
    GameObject* g = Rect("Pulse", nullptr, {100, 100});
    auto* c = g->AddComponent<ColorAni>();
    c->img.Reset(g->AddComponent<Image>());
    c->min = {0, 0, 0, 1};
    c->tomax = {1, 1, 1, 1};
    // Started at the opposite ends, so the first sample replaces both. The loop covers two
    // seconds, and samples fall on frame steps, hence the margin of 0.1 at either end.
    float lo = 1, hi = 0;
    for (int i = 0; i < 40; ++i) {
        Frame();
        lo = std::min(lo, c->img->color.r), hi = std::max(hi, c->img->color.r);
    }
    EXPECT_LE(lo, 0.1f);
    EXPECT_GE(hi, 0.9f);
    c->StartShow(false);
    EXPECT_FALSE(c->enabled());

    auto* h = Rect("Hand", nullptr, {10, 10})->AddComponent<HandAni>();
    Frames(23);  // past one second
    EXPECT_EQ(h->target, (Vector3{2, 2, 2}));
    EXPECT_TRUE(h->max);
}

TEST_F(Animations, RealTimePulsesKeepGoingWhilePausedAndScaledOnesStop) {
    auto* gift = Rect("Gift", nullptr, {10, 10})->AddComponent<GiftAni>();
    gift->min = {1, 1, 1};
    gift->tomax = {1.5f, 1.5f, 1.5f};
    auto* grow = Rect("Grow", nullptr, {10, 10})->AddComponent<FontAni>();
    Frame();
    Time::SetTimeScale(0);
    // One frame into a one second growth the scale is still close to zero, so there is plenty left
    // that must stand still during the pause.
    const Vector3 g0 = gift->transform()->localScale(), f0 = grow->transform()->localScale();
    EXPECT_LT(f0.x, 0.1f);
    Frames(5);
    EXPECT_NE(gift->transform()->localScale(), g0);
    EXPECT_EQ(grow->transform()->localScale(), f0);
    Time::SetTimeScale(1);
    Frames(25);
    EXPECT_EQ(grow->transform()->localScale(), Vector3::one());  // grown in over one second
}

}  // namespace
}  // namespace apex
