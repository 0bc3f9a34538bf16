// The opponents' name tags in a shipped race scene: one per opponent with its driver's name and
// its position as the ranking changes, none on the player's car, hidden behind the camera or far
// away, and never piled on top of each other.
#include "cameras/car_camera.h"
#include "cameras/floating_label.h"
#include "platform/ui/text.h"
#include "race/ai_car_controller.h"
#include "race/game_controll.h"
#include "race/race_env.h"

namespace apex {
namespace {

class RaceLabels : public test::RaceWorld {
protected:
    std::vector<AICarController*> Opponents() {
        std::vector<AICarController*> out;
        for (AICarController* c : Race().cars)
            if (!c->isPlayer) out.push_back(c);
        return out;
    }
    static FloatingLabel* TagOf(AICarController* c) {
        GameObject* label = c->gameObject()->Find("Info/Label");
        return label ? label->GetComponent<FloatingLabel>() : nullptr;
    }
    static bool Shown(AICarController* c) {
        FloatingLabel* f = TagOf(c);
        return f && f->label && f->label->gameObject()->activeInHierarchy();
    }
    Camera* View() { return CarCamera::Instance->cam.get(); }
    // Puts the car's label holder `ahead` units in front of the camera at its height (negative:
    // behind it), clear of the road the camera looks down at.
    void HolderAt(AICarController* c, float ahead) {
        Transform* cam = View()->transform();
        Vector3 flat = cam->forward();
        flat.y = 0;
        c->info->SetPosition(cam->position() + flat.normalized() * ahead);
    }
};

TEST_F(RaceLabels, EveryOpponentWearsItsNameAndFollowsTheRanking) {
    MapManager::Instance->currentMap = &Level(5);
    SceneManager::LoadSceneNow(std::to_string(Level(5).sceneId));
    Frames(2);
    ASSERT_GE(Opponents().size(), 2u);
    for (AICarController* c : Opponents()) {
        ASSERT_TRUE(c->info) << c->racername << " has no label holder";
        EXPECT_FALSE(c->info->gameObject()->activeSelf()) << "no tags over the intro's shots";
    }
    ASSERT_TRUE(RunUntil([&] { return Race().start; }, 20));
    Frames(6);
    EXPECT_EQ(Race().playerAICarControll->gameObject()->Find("Info"), nullptr) << "the player's car has no tag";
    for (AICarController* c : Opponents()) {
        ASSERT_NE(TagOf(c), nullptr) << c->racername;
        ASSERT_TRUE(c->racerName && c->carRank) << c->racername;
        EXPECT_TRUE(c->info->gameObject()->activeSelf()) << c->racername << ": shown from the start signal";
        EXPECT_FALSE(c->racername.empty());
        EXPECT_EQ(c->racerName->text, c->racername);
        EXPECT_EQ(c->carRank->text, std::to_string(c->rank)) << c->racername;
    }
    // The last-placed opponent jumps to the lead: its tag says 1, in gold, and the others move down.
    std::vector<AICarController*> field = Opponents();
    AICarController* last = *std::max_element(field.begin(), field.end(),
                                              [](AICarController* a, AICarController* b) { return a->rank < b->rank; });
    AICarController* leader = nullptr;
    for (AICarController* c : Race().cars)
        if (c->rank == 1) leader = c;
    ASSERT_NE(last, leader);
    last->lap += 1;
    Frames(4);
    EXPECT_EQ(last->carRank->text, "1");
    if (!leader->isPlayer) {
        EXPECT_EQ(leader->carRank->text, "2");
    }
    HolderAt(last, 15);
    Frames(2);
    ASSERT_TRUE(Shown(last));
    const FloatingLabel* tag = TagOf(last);
    EXPECT_EQ(last->carRank->color, tag->leaderColor);
    for (AICarController* c : Opponents())
        if (c != last) {
            EXPECT_NE(c->carRank->text, "1") << c->racername;
        }
    // The plate widens to the name it carries.
    EXPECT_GT(tag->label->sizeDelta.x, last->racerName->rectTransform()->sizeDelta.x);
}

TEST_F(RaceLabels, TagsHideBehindTheCameraAndFarAwayAndMakeRoomForNearerOnes) {
    Enter(5);
    Frames(2);
    std::vector<AICarController*> field = Opponents();
    ASSERT_GE(field.size(), 2u);
    AICarController *a = field[0], *b = field[1];
    const FloatingLabel* tag = TagOf(a);
    ASSERT_NE(tag, nullptr);
    // Hide all but the two under test far behind, so only they compete for room.
    for (AICarController* c : field)
        if (c != a && c != b) HolderAt(c, -30);
    struct Case {
        float ahead;
        bool shown;
    } cases[] = {{-8, false}, {12, true}, {60, true}, {tag->maxDistance + 20, false}};
    for (const Case& c : cases) {
        HolderAt(b, -30);
        HolderAt(a, c.ahead);
        Frames(1);
        EXPECT_EQ(Shown(a), c.shown) << c.ahead << " units ahead of the camera";
    }
    // Straight ahead, near the camera the tag keeps its size; far off it stays readable.
    HolderAt(a, 12);
    Frames(1);
    EXPECT_NEAR(tag->label->localScale().x, tag->maxScale, 0.01f);
    HolderAt(a, 60);
    Frames(2);
    EXPECT_NEAR(tag->label->localScale().x, 1.f, 0.05f) << "the camera grows the holder with distance";
    // Two cars in one line of sight: the nearer one's tag stays on its car, the farther one's
    // moves up clear of it.
    HolderAt(a, 20);
    HolderAt(b, 30);
    Frames(2);
    ASSERT_TRUE(Shown(a));
    ASSERT_TRUE(Shown(b));
    const FloatingLabel* tb = TagOf(b);
    const float aTop = tag->label->localPosition().y + tag->label->sizeDelta.y * tag->label->localScale().y;
    EXPECT_GE(tb->label->localPosition().y, aTop - 0.01f) << "the farther tag sits above the nearer one";
    FloatingLabel::Placement alone = TagOf(b)->Place();
    EXPECT_LT(alone.position.y, tb->label->localPosition().y) << "it was moved, not placed that high anyway";
}

}  // namespace
}  // namespace apex
