/*
 * Checks how scene and prefab JSON becomes a tree of live objects, and how faults in it are
 * reported. The tests write small files, load them through SceneManager and then inspect the
 * objects by path or compare the DataError text. References are the thread running through them:
 * "@path" points at an object in the scene, "#name" at a prefab template and null at nothing. They
 * are resolved after generators have added their children, and copying a tree redirects those that
 * point inside it. Broken files are listed in a table that drives one parameterised test.
 */
#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "support/recorder.h"

namespace apex::test {
namespace {

class SceneFiles : public EngineTest {};

TEST_F(SceneFiles, FieldsTransformsTagsLayersAndReferencesLoad) {
    WriteAsset("scenes/Main.json", R"({"objects":[
      {"name":"Car","tag":"Player","layer":"Car","position":[1,2,3],"rotation":[0,90,0],"scale":[2,2,2],
       "components":[{"type":"Recorder","label":"car","number":7,"speed":1.5,"flag":true,
                      "offset":[0,1,0],"tint":"#FF8000","other":"@Car/Body","list":["@Car","@Car/Body",null]}],
       "children":[{"name":"Body","position":[0,0,1]}]}]})");
    SceneManager::LoadSceneNow("Main");
    GameObject* car = SceneManager::FindPath("Car");
    ASSERT_NE(car, nullptr);
    auto* r = car->GetComponent<Recorder>();
    EXPECT_EQ(car->tag, "Player");
    EXPECT_EQ(car->layer, Layers::NameToLayer("Car"));
    EXPECT_EQ(r->number, 7);
    EXPECT_FLOAT_EQ(r->speed, 1.5f);
    EXPECT_TRUE(r->flag);
    // Colour bytes are divided by 255: the green byte 80 hex is 128, giving about 0.502.
    EXPECT_FLOAT_EQ(r->tint.g, 128.f / 255.f);
    EXPECT_EQ(r->other.get(), SceneManager::FindPath("Car/Body"));
    // A null entry keeps its place as an empty reference, so the list has three items and not two.
    ASSERT_EQ(r->list.size(), 3u);
    EXPECT_EQ(r->list[0].get(), car);
    EXPECT_FALSE(r->list[2]);
    // Body sits 1 m ahead of a car turned 90 degrees clockwise and scaled 2x: +2 on X.
    Vector3 body = SceneManager::FindPath("Car/Body")->transform()->position();
    // Body's local (0,0,1) becomes (0,0,2) by the scale and (2,0,0) by the turn; added to the
    // car's (1,2,3) that is (3,2,3). The tolerance allows for rounding in the rotation.
    EXPECT_NEAR(body.x, 3.f, 1e-4f);
    EXPECT_NEAR(body.y, 2.f, 1e-4f);
    EXPECT_NEAR(body.z, 3.f, 1e-4f);
}

// Components given beside a prefab are merged into the template's component of the same type:
// Cone1 changes number to 2 but still has the reference from the template. An entry without a name
// takes the template's, so the second copy is found as "Cone".
TEST_F(SceneFiles, PrefabExpansionOverridesFieldsAndTemplatesLoadOnce) {
    WriteAsset("prefabs/Cone.json",
               R"({"name":"Cone","tag":"LuZhang","components":[{"type":"Recorder","number":1,"other":"@Cone/Tip"}],
                                        "children":[{"name":"Tip"}]})");
    WriteAsset("scenes/Main.json", R"({"objects":[
      {"prefab":"Cone","name":"Cone1","position":[5,0,0],"components":[{"type":"Recorder","number":2}]},
      {"prefab":"Cone"},
      {"name":"Spawner","components":[{"type":"Recorder","other":"#Cone"}]}]})");
    SceneManager::LoadSceneNow("Main");
    auto* c1 = SceneManager::FindPath("Cone1")->GetComponent<Recorder>();
    auto* c2 = SceneManager::FindPath("Cone")->GetComponent<Recorder>();
    EXPECT_EQ(c1->number, 2);
    EXPECT_EQ(c2->number, 1);
    // The template writes "@Cone/Tip" with its own name, yet in the renamed copy this leads to
    // Cone1/Tip.
    EXPECT_EQ(c1->other.get(), SceneManager::FindPath("Cone1/Tip")) << "template references point into each copy";
    EXPECT_EQ(SceneManager::FindPath("Cone1")->tag, "LuZhang");
    // "#Cone" gives the template itself and not a copy. Equal pointers show that the reference and
    // Prefabs::Get share one loaded template.
    EXPECT_EQ(SceneManager::FindPath("Spawner")->GetComponent<Recorder>()->other.get(), Prefabs::Get("Cone"));
    EXPECT_FALSE(Prefabs::Get("Cone")->isLive()) << "templates never run";
}

TEST_F(SceneFiles, InstantiateCopiesDeeplyAndRemapsInternalReferences) {
    WriteAsset("scenes/Main.json", R"({"objects":[
      {"name":"Outside"},
      {"name":"Car","position":[0,0,10],"components":[{"type":"Recorder","label":"car","other":"@Car/Wheel","peer":"@Car/Wheel"}],
       "children":[{"name":"Wheel","components":[{"type":"Recorder","label":"wheel","other":"@Outside","peer":"@Car"}]}]}]})");
    SceneManager::LoadSceneNow("Main");
    GameObject* car = SceneManager::FindPath("Car");
    // Drops the entries made by loading the scene, so that the first entry below comes from the
    // copy.
    Journal().clear();
    GameObject* copy = Instantiate(car, Vector3{5, 0, 0}, Quaternion::identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Car(Clone)");
    // The root wakes before its child, and its label has already been copied by then, since the
    // entry carries it.
    EXPECT_EQ(Journal().front(), "car.Awake");
    GameObject* wheel = copy->Find("Wheel");
    ASSERT_NE(wheel, nullptr);
    // The copy has a wheel of its own; the checks below would mean little if both trees shared
    // one.
    EXPECT_NE(wheel, car->Find("Wheel"));
    auto* cr = copy->GetComponent<Recorder>();
    auto* wr = wheel->GetComponent<Recorder>();
    EXPECT_EQ(cr->other.get(), wheel);
    EXPECT_EQ(cr->peer.get(), wr) << "component references are remapped too";
    EXPECT_EQ(wr->peer.get(), copy->GetComponent<Recorder>());
    EXPECT_EQ(wr->other.get(), SceneManager::FindPath("Outside")) << "references leaving the tree stay";
    // The position passed to Instantiate replaces the original's, whose x is 0.
    EXPECT_FLOAT_EQ(copy->transform()->position().x, 5.f);
    EXPECT_EQ(wr->label, "wheel");
}

// Makes `count` children named Gen0, Gen1, ...
class RowMaker : public Component, public ISceneGenerator {
    APEX_COMPONENT(RowMaker)
public:
    int count = 0;
    // Binds the JSON key to the member; loading fills count through this before Generate uses it.
    void Fields(FieldVisitor& v) override { v("count", count); }
    void Generate() override {
        // Checked before any child is touched. The error carries only the reason: the loader puts
        // the file, object and component in front, as the Bad scene below shows.
        if (count < 0) throw FieldError("count must not be negative");
        for (int i = 0; i < count; ++i) {
            std::string name = "Gen" + std::to_string(i);
            // Makes a second run replace the children of the first instead of adding to them,
            // which matters for copies that already carry Gen0 and Gen1. The old child is
            // destroyed immediately, not at the end of the frame, so two children of the same name
            // do not exist side by side.
            if (GameObject* old = gameObject()->Find(name)) DestroyImmediate(old);
            auto g = std::make_unique<GameObject>(name);
            g->transform()->SetLocalPosition({static_cast<float>(i), 0, 0});
            // Ownership passes to the parent; g is empty afterwards and must not be used.
            gameObject()->AdoptChild(std::move(g));
        }
    }
};

// "@Row/Gen3" names an object that is not in the file: it exists only once the generator has made
// its four children, Gen0 to Gen3.
TEST_F(SceneFiles, GeneratorsRunBeforeReferencesResolve) {
    WriteAsset("prefabs/Row.json", R"({"name":"Row","components":[{"type":"RowMaker","count":2}]})");
    WriteAsset("scenes/Main.json", R"({"objects":[
      {"name":"Row","components":[{"type":"RowMaker","count":4}]},
      {"prefab":"Row","name":"Copy"},
      {"name":"User","components":[{"type":"Recorder","other":"@Row/Gen3","peer":null}]}]})");
    SceneManager::LoadSceneNow("Main");
    EXPECT_EQ(SceneManager::FindPath("User")->GetComponent<Recorder>()->other.get(),
              SceneManager::FindPath("Row/Gen3"));
    // Two is the count from the prefab file, whereas a doubled row would have four children.
    EXPECT_EQ(SceneManager::FindPath("Copy")->children().size(), 2u) << "a generator's copy is not doubled";
    WriteAsset("scenes/Bad.json", R"({"objects":[{"name":"Row","components":[{"type":"RowMaker","count":-1}]}]})");
    try {
        SceneManager::LoadSceneNow("Bad");
        FAIL();
    } catch (const DataError& e) {
        // Searched for within the message, because the full path of the asset root stands before
        // "scenes/Bad.json".
        EXPECT_NE(std::string(e.what()).find("scenes/Bad.json: Row: RowMaker: count must not be negative"),
                  std::string::npos)
            << e.what();
    }
}

// One broken scene. The name becomes part of the test's name, so it must be unique and use only
// letters, digits and underscores; message is the expected text after the file path.
struct BadFile {
    const char* name;
    const char* text;
    const char* message;
};

class BrokenScenes : public EngineTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BrokenScenes, AreRejectedWithFileObjectPathAndField) {
    WriteAsset("scenes/Bad.json", GetParam().text);
    try {
        SceneManager::LoadSceneNow("Bad");
        // Reached only if the load raised nothing. FAIL leaves the test at once, so the last check
        // is skipped in that case.
        FAIL() << "loaded a broken scene";
    } catch (const DataError& e) {
        std::string expected = (root_ / "scenes/Bad.json").string() + ": " + GetParam().message;
        // Exact up to the end of the expected text (JSON syntax errors add the parser's detail).
        EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected) << e.what();
    }
    // A rejected file must not leave a half-built scene active.
    EXPECT_EQ(SceneManager::GetActiveScene(), nullptr);
}

// The text after the file names the object by its path of names, or by its index in brackets: a
// child without a name is "A/[0]". An unknown key is reported as "[0]" even though that object is
// called A, while a bad tag is reported under "A". Syntax faults give a line counted from 1
// instead. 1e999 is too large for a double and counts as a syntax fault, not as infinity.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenScenes,
    ::testing::Values(
        BadFile{"syntax", "{\"objects\": [\n {\"name\": \"A\",}\n]}", "line 2: not valid JSON"},
        BadFile{"number_overflow", "{\"objects\": [\n {\"name\": \"A\",\n  \"position\": [1e999, 0, 0]}\n]}",
                "line 3: not valid JSON"},
        BadFile{"no_objects", R"({"things":[]})", "(root): objects: expected {\"objects\": [ ... ]}"},
        BadFile{"unknown_key", R"({"objects":[{"name":"A","colour":1}]})", "[0]: colour: unknown key"},
        BadFile{"missing_name", R"({"objects":[{"name":"A","children":[{"tag":"Player"}]}]})", "A/[0]: name: missing"},
        BadFile{"bad_tag", R"({"objects":[{"name":"A","tag":"Plyer"}]})", "A: tag: unknown tag \"Plyer\""},
        BadFile{"bad_layer", R"({"objects":[{"name":"A","layer":"Cars"}]})", "A: layer: unknown layer string \"Cars\""},
        BadFile{"bad_position", R"({"objects":[{"name":"A","position":[1,2]}]})",
                "A: position: expected [x, y, z] (an array of 3 numbers), got an array of 2"},
        BadFile{"unknown_type",
                R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Nope"}]}]}]})",
                "A/B: components[0].type: unknown component type \"Nope\""},
        BadFile{"unknown_field", R"({"objects":[{"name":"A","components":[{"type":"Recorder","nmber":1}]}]})",
                "A: Recorder.nmber: unknown field"},
        BadFile{"wrong_type", R"({"objects":[{"name":"A","components":[{"type":"Recorder","number":"7"}]}]})",
                "A: Recorder.number: expected an integer, got string \"7\""},
        BadFile{"bad_list_item", R"({"objects":[{"name":"A","components":[{"type":"Recorder","list":["@A", 3]}]}]})",
                "A: Recorder.list: [1]: expected \"@path\", \"#prefab\" or null, got number 3"},
        BadFile{"dangling_ref", R"({"objects":[{"name":"A","components":[{"type":"Recorder","other":"@A/Gone"}]}]})",
                "A: Recorder.other: no object at \"@A/Gone\""},
        BadFile{"ref_without_component",
                R"({"objects":[{"name":"A","components":[{"type":"Recorder","peer":"@B"}]},{"name":"B"}]})",
                "A: Recorder.peer: object \"B\" has no Recorder"}),
    [](const auto& info) { return std::string(info.param.name); });

// Prefab failures name the prefab file inside the scene's message.
TEST_F(SceneFiles, PrefabErrorsNameBothFiles) {
    // Loop contains itself, so expanding it without a check would not end. Ghost, used by scene A,
    // has no file at all.
    WriteAsset("prefabs/Loop.json", R"({"name":"Loop","children":[{"prefab":"Loop"}]})");
    WriteAsset("scenes/A.json", R"({"objects":[{"prefab":"Ghost"}]})");
    WriteAsset("scenes/B.json", R"({"objects":[{"prefab":"Loop"}]})");
    auto message = [&](const char* scene) {
        try {
            SceneManager::LoadSceneNow(scene);
        } catch (const DataError& e) {
            return std::string(e.what());
        }
        // Returned when no error came; it contains none of the expected texts, so a scene that
        // loads fails the checks below.
        return std::string("loaded");
    };
    std::string a = message("A"), b = message("B");
    // The two checks on this message go together: the scene's file and object come with the
    // prefab's own fault, so the reader sees both where the prefab is used and what is wrong with
    // it.
    EXPECT_NE(a.find("scenes/A.json: [0]: prefab: prefab \"Ghost\" failed to load"), std::string::npos) << a;
    EXPECT_NE(a.find("prefabs/Ghost.json: cannot read the prefab file"), std::string::npos) << a;
    EXPECT_NE(b.find("prefabs/Loop.json: prefab refers to itself"), std::string::npos) << b;
}

TEST_F(SceneFiles, SceneNamesCannotLeaveTheSceneFolder) {
    // A valid scene placed just outside the folder. It has to exist and be well formed, or the
    // refusals below could come from a missing or broken file instead of from the name.
    WriteAsset("secret.json", R"({"objects":[]})");
    EXPECT_FALSE(SceneLoader::Exists("../secret"));
    EXPECT_THROW(SceneManager::LoadSceneNow("../secret"), DataError);
}

}  // namespace
}  // namespace apex::test
