// The main menu: where entering the garage scene leads, the play press, the languages.
#include "screens/garage_fixture.h"
#include "screens/menu/cars_view.h"
#include "screens/menu/map_view.h"
#include "screens/menu/menu_view.h"
#include "settings/set_manager.h"
#include "settings/set_view.h"
#include "ui/time_wj.h"
#include "ui/ui_animation.h"

namespace apex::test {
namespace {

TEST_F(GarageScene, EntryOpensTheScreenTheBackPanelNames) {
    struct Case {
        BackPanel bp;
        bool menu, garage, map;
    } cases[] = {
        {BackPanel::Normal, true, false, false},  {BackPanel::Cars, false, true, false},
        {BackPanel::NextCar, false, true, false}, {BackPanel::CarUP, false, true, false},
        {BackPanel::Gift, false, true, false},    {BackPanel::Map, false, false, true},
    };
    for (const Case& c : cases) {
        // One frame here and 27 in the wait give each entry time to settle, including the map,
        // which opens a frame late.
        Enter(c.bp, 1);
        Wait(0.6f);
        EXPECT_EQ(Shown(kMenu), c.menu) << static_cast<int>(c.bp);
        EXPECT_EQ(Shown(kGarage), c.garage) << static_cast<int>(c.bp);
        EXPECT_EQ(Shown(kMap), c.map) << static_cast<int>(c.bp);
        // Ends the simulated process, so the next case starts with new managers. Prefs and profile
        // stay the same across the cases.
        GameContext::ShutdownManagers();
        GameLoop::Reset();
    }
}

TEST_F(GarageScene, NormalEntryShowsTheDisplayCarAndStartsTheTourAtOnce) {
    Enter(BackPanel::Normal);
    // The three default frames of Enter are enough: the checks below run with no further waiting.
    MenuView* mv = MenuView::Instance;
    ASSERT_NE(mv, nullptr);
    ASSERT_NE(mv->carclone.get(), nullptr);
    EXPECT_EQ(mv->carclone->parent(), Obj("Showroom/CarStage"));
    EXPECT_TRUE(Shown("TourCamera"));
    EXPECT_FALSE(Shown("Main Camera"));
    EXPECT_TRUE(CarsView::Instance->dragCamera->CanWander());
}

TEST_F(GarageScene, MapEntryOpensTheLevelSelectionOneFrameLater) {
    // No frames run inside Enter, so the two steps below are the first and second after the load:
    // the map is still hidden after one and up after two.
    Enter(BackPanel::Map, 0);
    Frames(1);
    EXPECT_FALSE(Shown(kMap));
    Frames(1);
    EXPECT_TRUE(Shown(kMap));
    EXPECT_FALSE(Shown(kMenu));
}

TEST_F(GarageScene, NextCarEntryMakesTheNextCarCurrent) {
    Enter(BackPanel::Normal);
    // Copied as a number, because Restart shuts down the managers this car came from.
    const int first = Cars().currentCar->id;
    Restart(BackPanel::NextCar);
    // The last car wraps to the first: with five cars, id 4 would lead to 0. This relies on ids
    // running from 0 without gaps.
    EXPECT_EQ(Cars().currentCar->id, (first + 1) % static_cast<int>(Cars().cars.size()));
}

TEST_F(GarageScene, FirstPlayShowsNoAdvertAndIsMarkedLaterOnesAskForOne) {
    Enter();
    // Entering the scene alone must not set the mark; only the press does.
    EXPECT_FALSE(PlatformPrefs::Instance().HasKey("firstPlay"));
    Tap(std::string(kMenu) + "/btnPlay");
    EXPECT_EQ(std::get<std::string>(*PlatformPrefs::Instance().Get("firstPlay")), "firstPlay");
    EXPECT_TRUE(Played("start"));
    // Locked for half a second against a double tap.
    EXPECT_FALSE(Obj(std::string(kMenu) + "/btnPlay")->GetComponent<Button>()->interactable);
    // 14 frames, about 0.31 s: the garage is already open while the half-second lock still has
    // time to run. The second wait brings it to 28 frames, about 0.62 s, past the lock.
    Wait(0.3f);
    EXPECT_TRUE(Shown(kGarage));
    EXPECT_EQ(MenuView::Instance->carclone.get(), nullptr);
    Wait(0.3f);
    EXPECT_TRUE(Obj(std::string(kMenu) + "/btnPlay")->GetComponent<Button>()->interactable);
    // The prefs survive the restart, so this press finds the mark already stored.
    Restart();
    Tap(std::string(kMenu) + "/btnPlay");
    EXPECT_TRUE(PlatformPrefs::Instance().HasKey("firstPlay"));
}

TEST_F(GarageScene, EveryEntryForcesChineseAndResetsTheBoosts) {
    Enter();
    Tap(std::string(kMenu) + "/btnSelecteLanguage");
    Tap(std::string(kMenu) + "/imgLanguages/btnLgGerman");
    EXPECT_EQ(SetManager::Instance->Language(), LanguageType::German);
    EXPECT_FALSE(Shown(std::string(kMenu) + "/imgLanguages"));
    // Both boosts are moved off their reset values, so the checks after the reload can tell a real
    // reset from fields nobody touched.
    GameContext::gameContext->gameConfig->rewadMultiple = 2;
    GameContext::gameContext->gameConfig->getedFreeNos = true;
    // A plain load, not Restart: the managers live on with German chosen, so it is the scene entry
    // itself that has to put Chinese back.
    SceneManager::LoadSceneNow("Garage");  // back from a race
    Frames(2);
    EXPECT_EQ(SetManager::Instance->Language(), LanguageType::Chinese);
    EXPECT_EQ(GameContext::gameContext->gameConfig->rewadMultiple, 1);
    EXPECT_FALSE(GameContext::gameContext->gameConfig->getedFreeNos);
    EXPECT_FALSE(Shown(std::string(kMenu) + "/imgLanguages"));
}

TEST_F(GarageScene, TheJapaneseEntryStoresChineseWhichShowsTheEnglishFlag) {
    Enter();
    Tap(std::string(kMenu) + "/btnSelecteLanguage");
    Tap(std::string(kMenu) + "/imgLanguages/btnLgJapanese");
    EXPECT_EQ(SetManager::Instance->Language(), LanguageType::Chinese);
    MenuView* mv = MenuView::Instance;
    Image* english = mv->btnLgEnglish->GetComponent<Image>();
    // The current-language image is compared with the English button's own sprite, so the test
    // holds whichever picture that button carries.
    EXPECT_EQ(mv->imgCurrentLanguage->sprite, english->sprite);
    EXPECT_EQ(english->color, MenuView::kSelectedFlag);
    // Plain white means unselected: the button that was pressed does not get the highlight.
    EXPECT_EQ(mv->btnLgJapanese->GetComponent<Image>()->color, Color(1, 1, 1, 1));
}

TEST_F(GarageScene, TheSceneHoldsOneHiddenMessageWindowAndWhatEveryScreenNeeds) {
    Enter();
    int windows = 0;
    // Walks the whole tree from every root, because a lookup through Instance would not reveal a
    // second window.
    for (auto& r : SceneManager::GetActiveScene()->roots())
        r->ForEachInTree([&windows](GameObject* g) {
            if (g->GetComponent<MessageWindow>()) ++windows;
        });
    EXPECT_EQ(windows, 1);
    ASSERT_NE(MessageWindow::Instance, nullptr);
    // The window object starts switched off, yet Instance is already set, so other code can reach
    // it before it was ever shown.
    EXPECT_FALSE(MessageWindow::Instance->gameObject()->activeSelf());
    EXPECT_NE(UIAnimation::Instance, nullptr);
    EXPECT_NE(SetView::Instance, nullptr);
    EXPECT_NE(SceneManager::FindPath("GarageSystems")->GetComponent<TimeWJ>(), nullptr);
    // A toast leaves again: the scene's real-time clock runs.
    MessageWindow::Instance->ShowMessageTusi("x");
    // Two frames bring the toast up; the 90 frames of the wait below must be enough for it to
    // leave.
    Frames(2);
    EXPECT_EQ(Toasts().size(), 1u);
    Wait(2);
    EXPECT_TRUE(Toasts().empty());
}

// The settings screen names each choice by what it chooses, in the pause screen's words:
// steering 0 is tilt, camera 0 the chase view.
TEST_F(GarageScene, TheSettingsChoicesNameWhatTheyChoose) {
    Enter();
    SetView::Instance->ShowSeting();
    Frames(2);
    struct Case {
        const char* button;
        // An id into the string table, looked up at check time, so the test compares with the
        // table's text and not with a fixed wording.
        int words;  // the pause screen's text for the same choice
    } cases[] = {{"btnGray", 6203}, {"btnArrow", 6204}, {"btnInCar", 6205}, {"btnOutCar", 6206}};
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(std::string("Canvas/SetView/Root/Panel/") + c.button + "/Text"),
                  TextLuangerManager::GetStringById(c.words))
            << c.button;
}

// Needs no scene, since MatchFor works from the two sizes alone. 1280x1024 is 1.25 and 1024x768 is
// 1.33, both under 1.78, so they give 0; 1280x720 sits exactly on the limit and gives 1. The
// results are exactly 0 or 1, so a plain float comparison is enough.
TEST(MenuScaling, FollowsTheWidthBelowSixteenByNine) {
    struct Case {
        int w, h;
        float match;
    } cases[] = {{1920, 1080, 1}, {1280, 1024, 0}, {2340, 1080, 1}, {1280, 720, 1}, {1024, 768, 0}};
    for (const Case& c : cases) EXPECT_EQ(MenuView::MatchFor(c.w, c.h), c.match) << c.w << "x" << c.h;
}

TEST_F(GarageScene, ExitAsksFirstAndNoKeepsTheGameRunning) {
    Enter();
    Tap(std::string(kMenu) + "/btnExit");
    EXPECT_TRUE(Shown("Canvas/ShareView/Root"));
    Tap("Canvas/ShareView/Root/Panel/btnNo");
    EXPECT_FALSE(Shown("Canvas/ShareView/Root"));
    // No closes the question without leaving a quit request behind; the same button must then be
    // able to ask again.
    EXPECT_FALSE(Device::quitRequested());
    Tap(std::string(kMenu) + "/btnExit");
    Tap("Canvas/ShareView/Root/Panel/btnYes");
    EXPECT_TRUE(Device::quitRequested());
    // The request is process-wide and the fixture's TearDown does not clear it, so it would still
    // be set for later tests.
    Device::ResetQuit();
}

}  // namespace
}  // namespace apex::test
