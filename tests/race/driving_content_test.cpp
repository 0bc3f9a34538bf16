// Driving content with parts missing is refused with the scene, object and field named.
#include <gtest/gtest.h>

#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "race/content_check.h"
#include "race/track_hazards.h"
#include "race/waypoints.h"

namespace apex {
namespace {

// Each test starts with an empty scene of its own, so the checker can only report what the test
// put there. Logging to stderr is turned off for the run and back on afterwards.
class DrivingContent : public ::testing::Test {
protected:
    void SetUp() override {
        GameLoop::Reset();
        Log::SetStderr(false);
        // The scene's name becomes the prefix of each expected message below.
        SceneManager::Activate(std::make_unique<Scene>("Broken"));
    }
    void TearDown() override {
        GameLoop::Reset();
        Log::SetStderr(true);
    }
    GameObject* Make(const char* name, const char* tag = nullptr) {
        GameObject* g = GameObject::Create(name);
        if (tag) g->tag = tag;
        return g;
    }
    // Matches part of a message, so an expected entry may stop after the field name and leave the
    // rest of the wording open.
    static bool Has(const std::vector<std::string>& problems, const std::string& text) {
        for (auto& p : problems)
            if (p.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(DrivingContent, EachMissingPartIsNamedWithItsSceneObjectAndField) {
    auto* path = Make("ShortPath")->AddComponent<AIWaypointsContainer>();
    // One point is one short of the smallest path, and the message must give the actual count.
    path->waypoints.emplace_back(Make("OnlyPoint")->transform());
    Make("SlowZone")->AddComponent<AIBrakeZone>();  // no target speed, no volume
    Make("Nitro", "NOS1");                          // a pickup without its volume
    Make("Post")->AddComponent<TriggerZhangAi>();   // no body, no volume
    GameObject* crate = Make("Crate");
    crate->AdoptChild(std::make_unique<GameObject>("Board"));  // a piece without a collider
    crate->AddComponent<exploder>();
    Make("Swap")->AddComponent<swapToExploder>();  // no template
    GameObject* notBreakable = Make("Plain");
    // This template exists but cannot burst, which is a different problem from the null template
    // on "Swap" and has its own message.
    Make("Swap2")->AddComponent<swapToExploder>()->exploderObj = notBreakable;

    const auto problems = CheckDrivingContent(*SceneManager::GetActiveScene());
    const std::vector<std::string> expected = {
        "scene Broken: ShortPath: AIWaypointsContainer.waypoints: a path needs at least 2 points, has 1",
        "scene Broken: SlowZone: AIBrakeZone.targetSpeed:",
        "scene Broken: SlowZone: AIBrakeZone: needs a trigger collider",
        "scene Broken: Nitro: collider: a nitro pickup needs a trigger collider",
        "scene Broken: Post: TriggerZhangAi.rig:",
        "scene Broken: Post: TriggerZhangAi.collider:",
        "scene Broken: Crate: exploder.collider:",
        "scene Broken: Crate/Board: exploder piece collider:",
        "scene Broken: Swap: swapToExploder.exploderObj: missing template",
        "scene Broken: Swap2: swapToExploder.exploderObj: the template has no exploder",
    };
    for (const std::string& e : expected) EXPECT_TRUE(Has(problems, e)) << e;
    // Together with the search above, the equal count rules out extra reports: seven faulty
    // objects give ten problems, because SlowZone, Post and Crate each have two.
    EXPECT_EQ(problems.size(), expected.size());
}

TEST_F(DrivingContent, CompletePartsPass) {
    auto* path = Make("Path")->AddComponent<AIWaypointsContainer>();
    // Two points are the fewest a path may have, so this passes right at the limit.
    for (const char* n : {"A", "B"}) path->waypoints.emplace_back(Make(n)->transform());
    GameObject* zone = Make("Zone");
    // The zone needs both this trigger and a target speed; leaving out either one brings back a
    // problem from the test above.
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    zone->AddComponent<AIBrakeZone>()->targetSpeed = 80;
    GameObject* nitro = Make("Nitro", "NOS2");
    // A sphere serves as well as a box here: the pickup needs a trigger collider of no particular
    // shape.
    nitro->AddComponent<SphereCollider>()->isTrigger = true;
    EXPECT_TRUE(CheckDrivingContent(*SceneManager::GetActiveScene()).empty());
}

}  // namespace
}  // namespace apex
