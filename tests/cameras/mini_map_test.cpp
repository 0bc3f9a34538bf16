/*
 * Checks how the minimap picks a picture and scale from the scene's number, and how markers gain,
 * move and lose their icons on it. The fixture builds a scene, a canvas and an inactive minimap,
 * fills its fields and then wakes it. Markers created afterwards go through the same steps, and
 * the tests read the resulting image positions, angles and sprites. Two cases break that order on
 * purpose: one wakes a marker before the minimap, the other has no minimap at all.
 */
#include "cameras/mini_map.h"

#include <gtest/gtest.h>

#include "platform/render/texture.h"
#include "support/ui_fixture.h"

namespace apex {
namespace {

std::shared_ptr<Sprite> Picture(const std::string& name, int size) {
    // Every byte is 255, so the picture is opaque white; the tests tell pictures apart by name and
    // size only.
    return Sprites::FromTexture(name, Texture::Create(size, size, std::vector<uint8_t>(size * size * 4, 255), {}));
}

// A race scene "3" with a 256-unit minimap on the canvas.
class MiniMapTest : public test::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Log::SetStderr(false);
        Log::ClearRecent();
        SceneManager::Activate(std::make_unique<Scene>(sceneName));
        canvasObj = GameObject::Create("Canvas");
        canvasObj->AddComponent<Canvas>();
        canvasObj->AddComponent<RectTransform>();
        GameObject* holder = Rect("MiniMap", nullptr, {256, 256});
        holder->SetActive(false);  // authored fields first, then it wakes
        mm = holder->AddComponent<MiniMap>();
        GameObject* picture = Rect("Map", holder, {256, 256});
        mm->map = picture->AddComponent<Image>();
        // The list is indexed by scene number, so scene "3" needs three empty entries in front of
        // its picture. The fs list runs parallel to it.
        mm->maps = {nullptr, nullptr, nullptr, Picture("track3", 512)};
        mm->fs = {1, 1, 1, 0.25f};
        mm->smallIcon = {Picture("me", 8), Picture("them", 8), Picture("start", 8)};
        holder->SetActive(true);
    }
    void TearDown() override {
        UiFixture::TearDown();
        Log::SetStderr(true);
    }
    // The object is switched off while the marker is added, so tag, position and iconID are all
    // set when the marker wakes and asks for its icon.
    MapMarker* Marker(const std::string& name, const char* tag, Vector3 pos, float yaw = 0, int iconID = 1) {
        GameObject* g = GameObject::Create(name);
        g->tag = tag;
        g->transform()->SetPositionAndRotation(pos, Quaternion::Euler(0, yaw, 0));
        g->SetActive(false);
        auto* m = g->AddComponent<MapMarker>();
        m->iconID = iconID;
        g->SetActive(true);
        return m;
    }
    const char* sceneName = "3";
    MiniMap* mm = nullptr;
};

TEST_F(MiniMapTest, ARaceScenePicksItsPictureAndScaleByItsNumber) {
    EXPECT_EQ(mm->mapIndex, 3);
    EXPECT_EQ(mm->f, 0.25f);
    EXPECT_EQ(mm->map->sprite->name, "track3");
    EXPECT_TRUE(mm->map->gameObject()->activeSelf());
}

TEST_F(MiniMapTest, MarkersFollowTheirCarsAndTheStartLineStaysUnderneath) {
    mm->Centre = {100, 0, 50};
    // The tag outranks iconID here: "Player" and "StartPos" keep the default iconID 1, yet get the
    // first and third icon. Only the "AI" marker uses its number, and 4 is past the end of the
    // list, which leaves an image without a sprite.
    MapMarker* me = Marker("Me", "Player", {140, 0, 10}, 90);
    MapMarker* ai = Marker("Ai", "AI", {100, 0, 90}, 0, 4);
    MapMarker* start = Marker("Go", "StartPos", {60, 0, 50});
    ASSERT_TRUE(me->markerImage && ai->markerImage && start->markerImage);
    EXPECT_EQ(me->markerImage->sprite->name, "me");
    EXPECT_EQ(start->markerImage->sprite->name, "start");
    EXPECT_EQ(ai->markerImage->sprite, nullptr) << "icon 4 is not among the three icons";
    EXPECT_EQ(start->markerImage->transform()->GetSiblingIndex(), 0) << "drawn below the cars";
    EXPECT_EQ(mm->markers.size(), 2u) << "the start line is not tracked";

    // World x and z, taken from Centre and multiplied by the scale 0.25, become local x and y. For
    // the player that is (140 - 100, 10 - 50) = (40, -40), hence (10, -10). A clockwise yaw of 90
    // turns the icon by -90, which is 270.
    struct Case {
        MapMarker* m;
        Vector3 local;
        float roll;
    } placed[] = {{me, {10, -10, 0}, 270}, {ai, {0, 10, 0}, 0}, {start, {-10, 0, 0}, 0}};
    for (const Case& c : placed) {
        Vector3 p = c.m->markerImage->transform()->localPosition();
        EXPECT_NEAR(Vector3::Distance(p, c.local), 0, 1e-4f) << c.m->name();
        EXPECT_NEAR(Mathf::DeltaAngle(c.m->markerImage->transform()->localEulerAngles().z, c.roll), 0, 1e-3f);
    }

    // The cars move, the start line does not, and the refresh follows the cars only.
    me->transform()->SetPosition({100, 0, 50});
    start->transform()->SetPosition({0, 0, 0});
    mm->RefreshMarkers();
    EXPECT_NEAR(me->markerImage->transform()->localPosition().magnitude(), 0, 1e-4f);
    EXPECT_NEAR(Vector3::Distance(start->markerImage->transform()->localPosition(), {-10, 0, 0}), 0, 1e-4f);

    // Elimination removes an opponent's icon; a marker with icon 3 stays.
    ai->Disabled();
    // The checks wait for one frame, which leaves room for the icon to be destroyed at the end of
    // a frame instead of inside Disabled.
    Frame();
    EXPECT_EQ(mm->markers.size(), 1u);
    EXPECT_FALSE(ai->markerImage);
    MapMarker* keep = Marker("Keep", "AI", {0, 0, 0}, 0, 3);
    keep->Disabled();
    // The two left are the player and "Keep"; the start line was never counted.
    EXPECT_EQ(mm->markers.size(), 2u);
}

TEST_F(MiniMapTest, APictureHandedInByTheRaceIsScaledToTheShownSize) {
    mm->maps.clear();
    mm->fs.clear();
    MapMarker* start = Marker("Go", "StartPos", {17, 0, 9});
    // The scale given is for the picture's own pixels. A 512-pixel picture shown 256 units wide
    // halves it, so 0.8 becomes 0.4 and the start line, 10 units from the centre, lands at x = 4.
    // SetPicture has to place that icon again itself, because RefreshMarkers passes it by.
    mm->SetPicture(3, Picture("built", 512), 0.8f, {7, 0, 9});
    EXPECT_NEAR(start->markerImage->transform()->localPosition().x, 10 * 0.8f * 256 / 512, 1e-4f)
        << "the start line is placed on the new picture";
    EXPECT_EQ(mm->map->sprite->name, "built");
    EXPECT_NEAR(mm->f, 0.8f * 256 / 512, 1e-6f);
    EXPECT_EQ(mm->Centre, (Vector3{7, 0, 9}));
    mm->SetPicture(5, Picture("other", 512), 1.f, {});  // another scene's picture changes nothing shown
    EXPECT_EQ(mm->map->sprite->name, "built");
}

class MiniMapWithoutPicture : public MiniMapTest {
protected:
    void SetUp() override {
        // The name must change before the base SetUp runs, since that is where the scene is
        // created and the minimap wakes. Index 5 is past the four entries in maps.
        sceneName = "5";
        MiniMapTest::SetUp();
    }
};

TEST_F(MiniMapWithoutPicture, IsHiddenAndMarkersStillWork) {
    EXPECT_EQ(mm->mapIndex, 5);
    EXPECT_FALSE(mm->map->gameObject()->activeSelf());
    mm->RefreshMarkers();
    EXPECT_TRUE(Log::Contains("no track picture maps[5] for scene \"5\"; the minimap is skipped"));
    MapMarker* me = Marker("Me", "Player", {1, 0, 1});
    EXPECT_EQ(mm->markers.size(), 1u);
    mm->RefreshMarkers();
    EXPECT_TRUE(me->markerImage);
}

TEST_F(MiniMapTest, AMarkerThatCameUpBeforeTheMinimapGetsItsIconWhenTheMinimapWakes) {
    GameObject* holder = mm->gameObject();
    // From here mm points to a destroyed component, so the rest of the test works with mm2.
    DestroyImmediate(holder);
    ASSERT_EQ(MiniMap::Instance, nullptr);
    MapMarker* start = Marker("Go", "StartPos", {0, 0, 0});
    start->gameObject()->SetActive(false);  // the start line hides until the race puts it up
    EXPECT_FALSE(start->markerImage);
    GameObject* again = Rect("MiniMap2", nullptr, {256, 256});
    again->SetActive(false);
    auto* mm2 = again->AddComponent<MiniMap>();
    mm2->map = Rect("Map", again, {256, 256})->AddComponent<Image>();
    // Waking the minimap has to reach markers that already exist, including one whose object is
    // inactive at that moment.
    again->SetActive(true);
    ASSERT_TRUE(start->markerImage);
    EXPECT_EQ(start->markerImage->gameObject()->parent(), mm2->map->gameObject());
}

// Runs without the fixture, so it resets the game loop itself at both ends. Disabled is called
// with neither an icon nor a minimap present and must simply return.
TEST(MiniMapAbsent, MarkersCreateNoIcons) {
    GameLoop::Reset();
    SceneManager::Activate(std::make_unique<Scene>("2"));
    GameObject* g = GameObject::Create("Car");
    g->tag = "Player";
    auto* m = g->AddComponent<MapMarker>();
    EXPECT_FALSE(m->markerImage);
    m->Disabled();
    GameLoop::Reset();
}

}  // namespace
}  // namespace apex
