/*
 * Checks when coroutine routines advance and what ends them. Each test starts a routine on a
 * component of a small scene, runs a number of frames and compares a counter, flag or step list
 * that the routine changes through a reference. A routine runs up to its first wait inside the
 * start call, so the expected counts are one higher than the frames for loops that count before
 * waiting. The variables belong to the test body and must outlive the routine that refers to them.
 */
#include "platform/routine/routine.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "support/recorder.h"

namespace apex::test {
namespace {

class Routines_ : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        WriteAsset("scenes/Main.json", R"({"objects":[{"name":"Owner","components":[{"type":"Recorder"}]},
                                                       {"name":"Target"}]})");
        SceneManager::LoadSceneNow("Main");
        Frames(1);
        owner = SceneManager::FindPath("Owner")->GetComponent<Recorder>();
    }
    // A plain pointer into the scene, found again for each test; it must not be used once its
    // object has been destroyed.
    Recorder* owner = nullptr;
};

// Counts before it waits, so ticks is 1 after the start and 1 + n after n frames. It has no end of
// its own: something outside must stop it.
Routine CountFrames(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame();
    }
}
// Sets done only after the chosen wait resumes, so the flag tells whether the wait has ended.
Routine Wait(float s, bool real, bool& done) {
    if (real)
        co_await RealSeconds(s);
    else
        co_await Seconds(s);
    done = true;
}

TEST_F(Routines_, RunsToItsFirstWaitAtOnceThenOncePerFrame) {
    int ticks = 0;
    owner->StartRoutine(CountFrames(ticks));
    EXPECT_EQ(ticks, 1);
    Frames(3);
    EXPECT_EQ(ticks, 4);
}

TEST_F(Routines_, ScaledWaitNeverEndsAtTimeScaleZeroButRealWaitDoes) {
    bool scaledDone = false, realDone = false;
    Time::SetTimeScale(0);
    owner->StartRoutine(Wait(0.5f, false, scaledDone));
    owner->StartRoutine(Wait(0.5f, true, realDone));
    // At 45 frames per second this is 3 s of real time, far past the 0.5 s wait, while scaled time
    // has advanced by 0.
    Frames(45 * 3);
    EXPECT_FALSE(scaledDone);
    EXPECT_TRUE(realDone);
    Time::SetTimeScale(1);
    // 30 frames are 0.67 s at normal scale, enough for the scaled wait, which was held up and not
    // cancelled.
    Frames(30);
    EXPECT_TRUE(scaledDone);
}

TEST_F(Routines_, SecondsCountsScaledTime) {
    bool done = false;
    Time::SetTimeScale(0.5f);
    owner->StartRoutine(Wait(1.0f, false, done));
    Frames(80);  // 80/45 s real = 0.89 s game
    EXPECT_FALSE(done);
    // 92 frames in all: 92/45 s real is 2.04 s, or 1.02 s of game time at half scale, just past
    // the wait of 1 s.
    Frames(12);  // > 2 s real
    EXPECT_TRUE(done);
}

TEST_F(Routines_, DeactivatingTheOwnerStopsItsRoutinesButDisablingDoesNot) {
    int a = 0, b = 0;
    owner->StartRoutine(CountFrames(a));
    owner->SetEnabled(false);
    Frames(2);
    // One count at the start plus two frames.
    EXPECT_EQ(a, 3) << "a disabled component keeps its routines";
    owner->SetEnabled(true);
    owner->gameObject()->SetActive(false);
    Frames(2);
    owner->gameObject()->SetActive(true);
    Frames(2);
    EXPECT_EQ(a, 3) << "deactivation ends them for good";
    owner->StartRoutine(CountFrames(b));
    Destroy(owner->gameObject());
    Frames(1);  // the owner lives to the end of this frame, and its routine with it
    EXPECT_EQ(b, 2);
    Frames(3);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(Routines_, RoutineWhoseTargetIsGoneEndsWithoutTouchingIt) {
    GameObject* target = SceneManager::FindPath("Target");
    int touches = 0;
    // The target and counter are parameters, not captures: parameters are kept in the coroutine's
    // own frame, while captures live in the lambda object and would be lost with it. Waiting comes
    // first here, so touches equals the number of frames.
    auto mover = [](GameObject* t, int& n) -> Routine {
        for (;;) {
            co_await NextFrame();
            t->transform()->Translate({1, 0, 0});  // would be a use-after-free once t is gone
            ++n;
        }
    };
    // The third argument ties the routine to a second object besides its owner; the owner stays
    // alive throughout this test.
    Routines::Start(owner, mover(target, touches), target);
    Frames(2);
    EXPECT_EQ(touches, 2);
    Destroy(target);
    Frames(1);  // gone at the end of this frame
    EXPECT_EQ(touches, 3);
    Frames(3);
    EXPECT_EQ(touches, 3);
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(Routines_, UntilAndNestedRoutinesAndStop) {
    bool ready = false;
    std::vector<std::string> steps;
    auto inner = [](std::vector<std::string>& s) -> Routine {
        s.push_back("inner start");
        co_await NextFrame();
        s.push_back("inner end");
    };
    // Captures inner by reference and uses it after a wait, so both lambdas must still exist when
    // the routine resumes. They are locals of the test, which outlast the frames run here.
    auto outer = [&](std::vector<std::string>& s, bool& r) -> Routine {
        co_await Until([&r] { return r; });
        s.push_back("ready");
        co_await inner(s);
        s.push_back("outer end");
    };
    RoutineHandle h = owner->StartRoutine(outer(steps, ready));
    Frames(3);
    EXPECT_TRUE(steps.empty());
    ready = true;
    Frames(1);
    // The frame that sees the condition true also starts the nested routine, which runs to its own
    // first wait at once.
    EXPECT_EQ(steps, (std::vector<std::string>{"ready", "inner start"}));
    Frames(1);
    // When the nested routine finishes, the outer one goes on in the same frame.
    EXPECT_EQ(steps, (std::vector<std::string>{"ready", "inner start", "inner end", "outer end"}));
    EXPECT_FALSE(Routines::IsRunning(h));

    int n = 0;
    RoutineHandle c = owner->StartRoutine(CountFrames(n));
    owner->StopRoutine(c);
    Frames(2);
    EXPECT_EQ(n, 1);
}

TEST_F(Routines_, AnErrorInsideARoutineSurfacesFromTheFrame) {
    // The wait before the throw moves the error out of StartRoutine and into the next frame.
    auto bad = []() -> Routine {
        co_await NextFrame();
        throw std::runtime_error("boom");
    };
    owner->StartRoutine(bad());
    EXPECT_THROW(Frames(1), std::runtime_error);
    // The failed routine is removed, not left to be resumed again.
    EXPECT_EQ(Routines::Count(), 0u);
}

}  // namespace
}  // namespace apex::test
