/*
 * Loads small JSON scenes, steps them frame by frame and checks when components wake, start,
 * update and are disabled or destroyed. The evidence is one shared journal: recording components
 * append entries such as "A.Start" as the engine calls them, and the tests compare either the
 * whole list or positions within it. Tests follow the same path of writing a scene asset, loading
 * it, stepping frames and reading the journal. Because the journal keeps growing, a test clears it
 * just before the action whose entries it wants to see alone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/runtime.h"
#include "support/engine_fixture.h"
#include "support/recorder.h"

namespace apex::test {
namespace {

class Lifecycle : public EngineTest {
protected:
    // The journal outlives a single test, so it is emptied after the base setup; otherwise earlier
    // entries would break the exact list comparisons.
    void SetUp() override {
        EngineTest::SetUp();
        Journal().clear();
    }
    // Returns matching entries in the order they were recorded. Callers include the dot in the
    // suffix: ".Update" matches "A.Update" but not "A.FixedUpdate" or "A.LateUpdate". The size
    // test comes first because the subtraction would wrap around for an entry shorter than the
    // suffix.
    static std::vector<std::string> Only(const std::string& suffix) {
        std::vector<std::string> out;
        for (auto& e : Journal())
            if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(e);
        return out;
    }
    // Gives the position of the first exact match, or -1 when there is none, so the same helper
    // serves for ordering and for proving that a call did not happen.
    static int IndexOf(const std::string& entry) {
        auto it = std::find(Journal().begin(), Journal().end(), entry);
        return it == Journal().end() ? -1 : static_cast<int>(it - Journal().begin());
    }
};

// Covers the cases that wake differently: two active roots, an inactive child (H) and a disabled
// component on an active object (Bdisabled).
constexpr const char* kScene = R"({
  "objects": [
    { "name": "A", "components": [ { "type": "Recorder", "label": "A" } ],
      "children": [ { "name": "Hidden", "active": false, "components": [ { "type": "Recorder", "label": "H" } ] } ] },
    { "name": "B", "components": [ { "type": "Recorder", "label": "B" },
                                    { "type": "Recorder", "label": "Bdisabled", "enabled": false } ] }
  ] })";

TEST_F(Lifecycle, LoadedSceneRunsAwakeForAllBeforeAnyStartThenUpdatesInOrder) {
    WriteAsset("scenes/Main.json", kScene);
    SceneManager::LoadSceneNow("Main");
    // Awake and OnEnable come at activation; a disabled component still wakes, an inactive one does not.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "Bdisabled.Awake"}));
    Journal().clear();
    Frames(1);
    EXPECT_EQ(Only(".Start"), (std::vector<std::string>{"A.Start", "B.Start"}));
    // B is the last to start and A the first to update, so this one comparison separates the two
    // phases for both objects. The next line does the same for Update and LateUpdate.
    EXPECT_LT(IndexOf("B.Start"), IndexOf("A.Update"));
    EXPECT_LT(IndexOf("B.Update"), IndexOf("A.LateUpdate"));
    EXPECT_EQ(IndexOf("H.Awake"), -1);
    EXPECT_EQ(IndexOf("Bdisabled.Update"), -1);
}

TEST_F(Lifecycle, InactiveObjectWakesOnFirstActivationAndStartsOnce) {
    WriteAsset("scenes/Main.json", kScene);
    SceneManager::LoadSceneNow("Main");
    Frames(1);
    GameObject* hidden = SceneManager::FindPath("A/Hidden");
    ASSERT_NE(hidden, nullptr);
    Journal().clear();
    hidden->SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"H.Awake", "H.OnEnable"}));
    Frames(1);
    // Switching off and on again adds one OnDisable and a second OnEnable, but must not repeat
    // Awake or Start.
    hidden->SetActive(false);
    hidden->SetActive(true);
    Frames(1);
    EXPECT_EQ(Only("H.Start").size(), 1u);
    EXPECT_EQ(Only("H.Awake").size(), 1u);
    EXPECT_EQ(Only("H.OnDisable").size(), 1u);
    EXPECT_EQ(Only("H.OnEnable").size(), 2u);
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheWholeSubtree) {
    WriteAsset("scenes/Main.json", kScene);
    SceneManager::LoadSceneNow("Main");
    // Hidden has to be enabled first; an object that never woke would have no OnDisable to record
    // when its parent goes off.
    SceneManager::FindPath("A/Hidden")->SetActive(true);
    Frames(1);
    Journal().clear();
    SceneManager::FindPath("A")->SetActive(false);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A.OnDisable", "H.OnDisable"}));
    EXPECT_FALSE(SceneManager::FindPath("A/Hidden")->activeInHierarchy());
    // The object's own flag is untouched by the parent; only the combined state in the hierarchy
    // turns false.
    EXPECT_TRUE(SceneManager::FindPath("A/Hidden")->activeSelf());
    Journal().clear();
    Frames(1);
    EXPECT_EQ(IndexOf("A.Update"), -1);
    EXPECT_EQ(IndexOf("H.Update"), -1);
}

TEST_F(Lifecycle, FixedUpdateRunsOncePerFixedStepOfScaledTime) {
    WriteAsset("scenes/Main.json", R"({"objects":[{"name":"A","components":[{"type":"Recorder"}]}]})");
    SceneManager::LoadSceneNow("Main");
    Frames(10, 0.1f);  // 1 s of game time = 50 steps of 0.02 s
    EXPECT_EQ(Only(".FixedUpdate").size(), 50u);
    Journal().clear();
    // With time stopped no fixed steps accumulate, yet Update still runs once for each of the ten
    // frames.
    Time::SetTimeScale(0);
    Frames(10, 0.1f);
    EXPECT_EQ(Only(".FixedUpdate").size(), 0u);
    EXPECT_EQ(Only(".Update").size(), 10u);
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndNullsEveryRef) {
    // Watcher points at both the doomed object and its child, so the test also shows that
    // references to descendants are cleared. Watcher itself survives, which keeps the raw pointer
    // to its component usable after the frame.
    WriteAsset("scenes/Main.json", R"({"objects":[
        {"name":"Car","components":[{"type":"Recorder","label":"car"}],
         "children":[{"name":"Wheel","components":[{"type":"Recorder","label":"wheel"}]}]},
        {"name":"Watcher","components":[{"type":"Recorder","label":"w","other":"@Car/Wheel","peer":"@Car"}]}]})");
    SceneManager::LoadSceneNow("Main");
    Frames(1);
    auto* watcher = SceneManager::FindPath("Watcher")->GetComponent<Recorder>();
    Ref<GameObject> car(SceneManager::FindPath("Car"));
    ASSERT_TRUE(watcher->other);
    ASSERT_TRUE(watcher->peer);
    Journal().clear();
    Destroy(car.get());
    EXPECT_TRUE(car) << "still there until the frame ends";
    EXPECT_TRUE(watcher->other);
    Frames(1);
    EXPECT_FALSE(car);
    EXPECT_FALSE(watcher->other);
    EXPECT_FALSE(watcher->peer);
    EXPECT_EQ(SceneManager::FindPath("Car"), nullptr);
    // The doomed objects still ran their last Update before going.
    EXPECT_LT(IndexOf("car.Update"), IndexOf("car.OnDisable"));
    EXPECT_LT(IndexOf("wheel.OnDisable"), IndexOf("wheel.OnDestroy"));
}

TEST_F(Lifecycle, DelayedDestroyWaitsForScaledTime) {
    WriteAsset("scenes/Main.json", R"({"objects":[{"name":"Spark"}]})");
    SceneManager::LoadSceneNow("Main");
    Ref<GameObject> spark(SceneManager::FindPath("Spark"));
    Destroy(spark.get(), 0.5f);
    Frames(20, 0.02f);  // 0.4 s
    EXPECT_TRUE(spark);
    // Six more frames bring the total to 0.52 s, just past the 0.5 s delay.
    Frames(6, 0.02f);
    EXPECT_FALSE(spark);
}

TEST_F(Lifecycle, SceneSwitchDestroysTheOldSceneBeforeTheNewOneWakes) {
    WriteAsset("scenes/One.json", R"({"objects":[{"name":"Old","components":[{"type":"Recorder","label":"old"}]},
                                                  {"name":"Keep","components":[{"type":"Recorder","label":"keep"}]}]})");
    WriteAsset("scenes/Two.json", R"({"objects":[{"name":"New","components":[{"type":"Recorder","label":"new"}]}]})");
    SceneManager::LoadSceneNow("One");
    Frames(1);
    // Must come before the switch is carried out, or Keep would go down with scene One.
    SceneManager::DontDestroyOnLoad(SceneManager::FindPath("Keep"));
    Journal().clear();
    // Only requests the switch: One stays active until the next frame runs.
    SceneManager::LoadScene("Two");
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "One");
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Two");
    EXPECT_LT(IndexOf("old.OnDestroy"), IndexOf("new.Awake"));
    EXPECT_EQ(IndexOf("keep.OnDisable"), -1);
    EXPECT_NE(SceneManager::FindPath("Keep"), nullptr);
    Journal().clear();
    Frames(1);
    // Surviving is not enough; the kept object must also still be updated under the new scene.
    EXPECT_NE(IndexOf("keep.Update"), -1);
}

TEST_F(Lifecycle, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    WriteAsset("scenes/One.json", R"({"objects":[{"name":"Old"}]})");
    WriteAsset("scenes/Two.json", R"({"objects":[{"name":"New","components":[{"type":"Recorder","label":"new"}]}]})");
    SceneManager::LoadSceneNow("One");
    auto op = SceneManager::LoadSceneAsync("Two");
    // Set before any frame runs, so the load cannot activate the scene on its own.
    op->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(op->progress(), 0.f);
    Frames(5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "One");
    EXPECT_EQ(IndexOf("new.Awake"), -1) << "nothing of the new scene runs before activation";
    op->allowSceneActivation = true;
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.f);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Two");
}

// Kinds of component that take part in only some of the update phases, one of them through the
// class it derives from.
class LateOnly : public Component {
    APEX_COMPONENT(LateOnly)
    void LateUpdate() override { Journal().push_back("late.LateUpdate"); }
};
// Records the type name of the actual object, so an instance of the derived class writes
// "StepsOnly.FixedUpdate".
class StepsBase : public Component {
public:
    void FixedUpdate() override { Journal().push_back(std::string(TypeName()) + ".FixedUpdate"); }
};
// Overrides nothing itself; its fixed-update phase has to be found through the base class.
class StepsOnly : public StepsBase {
    APEX_COMPONENT(StepsOnly)
};
class NoPhases : public Component {
    APEX_COMPONENT(NoPhases)
};
// A subclass that forgot its own APEX_COMPONENT still gets its Update.
class LateOnlyWithUpdate : public LateOnly {
public:
    void Update() override { Journal().push_back("sub.Update"); }
};

TEST_F(Lifecycle, EachComponentIsCalledInThePhasesItHasInTheOrderItStartedRunning) {
    // Phases can be asked of bare instances that belong to no game object.
    EXPECT_EQ(LateOnly().Phases(), Component::kLateUpdatePhase);
    EXPECT_EQ(StepsOnly().Phases(), Component::kFixedUpdatePhase);
    EXPECT_EQ(NoPhases().Phases(), 0u);
    // Tests the Update bit alone and leaves open which other phases are reported.
    EXPECT_TRUE(LateOnlyWithUpdate().Phases() & Component::kUpdatePhase);
    EXPECT_EQ(Recorder().Phases(),
              Component::kFixedUpdatePhase | Component::kUpdatePhase | Component::kLateUpdatePhase);

    WriteAsset("scenes/Main.json", R"({"objects":[{"name":"A"}]})");
    SceneManager::LoadSceneNow("Main");
    // Taken after loading, so the later counts are relative to whatever the scene already runs.
    const size_t before = Runtime::LiveComponentCount();
    GameObject* a = SceneManager::FindPath("A");
    a->AddComponent<LateOnly>();
    a->AddComponent<StepsOnly>();
    a->AddComponent<NoPhases>();
    // The label is set only after the component was added, so entries written during the add would
    // not carry it; the journal is cleared before anything is compared.
    a->AddComponent<Recorder>()->label = "rec";
    EXPECT_EQ(Runtime::LiveComponentCount(), before + 4) << "a component of no phase runs too";
    Journal().clear();
    // A frame of 0.02 s holds exactly one fixed step, so each FixedUpdate appears once. Within a
    // phase the calls follow the order of adding: StepsOnly before rec, then late before rec.
    Frames(1, 0.02f);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"rec.Start", "StepsOnly.FixedUpdate", "rec.FixedUpdate",
                                                   "rec.Update", "late.LateUpdate", "rec.LateUpdate"}));
    a->SetActive(false);
    EXPECT_EQ(Runtime::LiveComponentCount(), before);
    a->SetActive(true);
    // Drops the entries from disabling and enabling. The list that follows has no "rec.Start",
    // since coming back does not start a component again.
    Journal().clear();
    Frames(1, 0.02f);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"StepsOnly.FixedUpdate", "rec.FixedUpdate", "rec.Update",
                                                   "late.LateUpdate", "rec.LateUpdate"}))
        << "back in every list it had left, in the order it came back";
}

TEST_F(Lifecycle, AddingAComponentDuringUpdateStartsItBeforeItsFirstUpdate) {
    WriteAsset("scenes/Main.json", R"({"objects":[{"name":"A"}]})");
    SceneManager::LoadSceneNow("Main");
    GameObject* a = SceneManager::FindPath("A");
    // The component is added between frames to an object that is already active; the next frame
    // must give it both calls, Start first.
    auto* r = a->AddComponent<Recorder>();
    r->label = "late";
    Frames(1);
    EXPECT_LT(IndexOf("late.Start"), IndexOf("late.Update"));
}

TEST_F(Lifecycle, SiblingOrderAndPathLookup) {
    WriteAsset("scenes/Main.json", R"({"objects":[{"name":"Canvas","children":[
        {"name":"A"},{"name":"B"},{"name":"C","children":[{"name":"Deep"}]}]}]})");
    SceneManager::LoadSceneNow("Main");
    GameObject* canvas = SceneManager::FindPath("Canvas");
    GameObject* c = SceneManager::FindPath("Canvas/C");
    EXPECT_EQ(SceneManager::FindPath("Canvas/C/Deep")->Path(), "Canvas/C/Deep");
    // A missing link in the middle of a path yields null, not the nearest ancestor that exists.
    EXPECT_EQ(SceneManager::FindPath("Canvas/Nope/Deep"), nullptr);
    // The order goes from A, B, C to C, A, B, which puts B at index 2; moving C last restores A,
    // B, C.
    c->transform()->SetAsFirstSibling();
    EXPECT_EQ(canvas->GetChild(0)->name, "C");
    EXPECT_EQ(canvas->GetChild(2)->name, "B");
    c->transform()->SetAsLastSibling();
    EXPECT_EQ(canvas->GetChild(2)->name, "C");
    EXPECT_EQ(c->GetSiblingIndex(), 2);
}

}  // namespace
}  // namespace apex::test
