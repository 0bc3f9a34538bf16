/*
 * Checks the marker that floats over an opponent's car: where it goes on screen, how it eases
 * there, what it shows and when it hides. The fixture wires the component to a camera, a player
 * and its labels. Tests then move the cars, ask ScreenGoal for the position aimed at, and run
 * frames to see the marker follow. Positions are measured from the middle of the screen, so left
 * and down are negative.
 */
#include "cameras/ui_follow_target.h"

#include <gtest/gtest.h>

#include "platform/render/texture.h"
#include "support/ui_fixture.h"

namespace apex {
namespace {

class FollowMarker : public test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        GameObject* camObj = GameObject::Create("Camera");
        cam = camObj->AddComponent<Camera>();
        car = GameObject::Create("Opponent")->transform();
        me = GameObject::Create("Me")->transform();
        GameObject* holder = Rect("Follow", nullptr, {1920, 1080});
        follow = holder->AddComponent<UIFollowTarget>();
        // The marker is a child of the object that carries the component. Hiding the marker
        // therefore leaves the component running, which is how it can show the marker again; the
        // labels hang below the marker and vanish with it.
        follow->imgRec = Rect("Marker", holder, {80, 80})->GetComponent<RectTransform>();
        follow->txtRacerName = Rect("Name", follow->imgRec->gameObject(), {200, 40})->AddComponent<Text>();
        follow->txtdis = Rect("Dis", follow->imgRec->gameObject(), {200, 40})->AddComponent<Text>();
        follow->imgrank = Rect("Rank", follow->imgRec->gameObject(), {40, 40})->AddComponent<Image>();
        // With no offset, a car straight ahead projects exactly to the middle.
        follow->offset = {0, 0, 0};
        follow->SetPlayer(me, cam);
    }
    Camera* cam = nullptr;
    Transform *car = nullptr, *me = nullptr;
    UIFollowTarget* follow = nullptr;
};

TEST_F(FollowMarker, RidesOverItsCarShowingNameDistanceAndRank) {
    car->SetPosition({0, 0, 10});
    me->SetPosition({0, 1, -2.6f});
    follow->SetTarget(car, "Viper");
    EXPECT_EQ(follow->txtRacerName->text, "Viper");
    Vector3 goal;
    ASSERT_TRUE(follow->ScreenGoal(goal));
    EXPECT_NEAR(goal.magnitude(), 0, 0.5f) << "a car straight ahead is in the middle of the screen";
    // The player is at (0, 1, -2.6), so the distance is the root of 3² + 12.6², about 12.95.
    car->SetPosition({3, 1, 10});
    ASSERT_TRUE(follow->ScreenGoal(goal));
    EXPECT_GT(goal.x, 100);
    EXPECT_GT(goal.y, 30);
    // It eases towards the car at lerpSpeed x dt a frame.
    follow->imgRec->SetLocalPosition({0, 0, 0});
    // A step of 0.05 s covers a tenth of the way, which corresponds to a lerpSpeed of 2.
    Frame(0.05f);
    EXPECT_NEAR(follow->imgRec->localPosition().x, goal.x * 0.1f, 0.5f);
    EXPECT_EQ(follow->txtdis->text, "12") << "12.95 m shown truncated";
    // The same car again keeps the name; ranks pick their sprite, nonsense ranks change nothing.
    follow->txtRacerName->text = "kept";
    follow->SetTarget(car, "Other");
    EXPECT_EQ(follow->txtRacerName->text, "kept");
    auto pic = [](const char* n) { return Sprites::FromTexture(n, Texture::White()); };
    follow->sps = {pic("r1"), pic("r2"), pic("r3")};
    // Ranks count from 1 and the list from 0, so rank 2 shows the second sprite. Ranks 0 and 9
    // would fall outside the three entries and must leave the last sprite in place.
    follow->SetImgRank(2);
    EXPECT_EQ(follow->imgrank->sprite->name, "r2");
    follow->SetImgRank(0);
    follow->SetImgRank(9);
    EXPECT_EQ(follow->imgrank->sprite->name, "r2");
}

TEST_F(FollowMarker, HidesWhileItsCarIsBehindTheCamera) {
    car->SetPosition({0, 0, -10});
    follow->SetTarget(car, "Viper");
    Frame();
    EXPECT_FALSE(follow->imgRec->gameObject()->activeSelf());
    // The car is in front again but to the left, so the marker returns and its goal has a negative
    // x.
    car->SetPosition({-2, 0, 10});
    Frame();
    EXPECT_TRUE(follow->imgRec->gameObject()->activeSelf());
    Vector3 goal;
    ASSERT_TRUE(follow->ScreenGoal(goal));
    EXPECT_LT(goal.x, 0);
}

}  // namespace
}  // namespace apex
