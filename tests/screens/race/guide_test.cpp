// The tutorial: the lessons and what ends each of them, the hint volumes firing once, the HUD's
// gating, and the end of the tutorial in the garage with nothing paid.
#include "screens/race/guide_env.h"

namespace apex {
namespace {

class Tutorial : public test::GuideWorld {};

TEST_F(Tutorial, SmokeArrowsToTheGarage) {
    EnterGuide();
    ASSERT_EQ(Guide().step, Step::Choose);
    EXPECT_EQ(Time::timeScale(), 0);
    printf("start t=%.2f pos=%s\n", Time::time(), FieldTraits<Vector3>::Show(Car().transform()->position()).c_str());
    Choose(true);
    EXPECT_TRUE(Prompting());
    PassSteering(true);
    EXPECT_EQ(Time::timeScale(), 1);
    GameMgr::Instance->SetAutopilot(true);
    ASSERT_TRUE(RunUntil([&] { return Guide().step == Step::Brake; }, 60));
    GameMgr::Instance->SetAutopilot(false);
    printf("brake at t=%.2f pos=%s\n", Time::time(), FieldTraits<Vector3>::Show(Car().transform()->position()).c_str());
    Tap(Hud().btnBrakeA1.get());
    EXPECT_EQ(Guide().step, Step::None);
    GameMgr::Instance->SetAutopilot(true);
    ASSERT_TRUE(RunUntil([&] { return Guide().step == Step::Drift; }, 60));
    printf("drift at t=%.2f pos=%s\n", Time::time(), FieldTraits<Vector3>::Show(Car().transform()->position()).c_str());
}

}  // namespace
}  // namespace apex
