// The level selection, its boosts and exam, and the loading screen.
#include <set>

#include "screens/garage_fixture.h"
#include "screens/menu/load_img.h"
#include "screens/menu/map_view.h"
#include "screens/menu/menu_common.h"

namespace apex::test {
namespace {

// Checks the way from the level tiles to the race: a tile press sets the current map, btnNext
// opens the boost panel, btnPlay raises Canvas/Load, and LoadImg then switches to the scene named
// after the map's sceneId. The Levels tests enter through Open or Restart first, since View,
// TileOf and Boosts read the live view and game context. Row count, time format and load
// percentage are plain functions and are checked from tables without a scene.
class Levels : public GarageScene {
protected:
    void Open() {
        Enter(BackPanel::Map);
        Wait(0.5f);
        ASSERT_TRUE(Shown(kMap));
    }
    static std::string M(const std::string& rel) { return std::string(kMap) + "/" + rel; }
    static MapView& View() { return *MapView::Instance; }
    static MapSelelct* TileOf(int k) { return View().mapList[k]->GetComponent<MapSelelct>(); }
    static GameConfig& Boosts() { return *GameContext::gameContext->gameConfig; }
};

TEST(LevelGrid, RowsHoldThreeTilesAndAPartRowCounts) {
    struct Case {
        int tiles, rows;
    } cases[] = {{1, 1}, {3, 1}, {4, 2}, {6, 2}, {7, 3}, {9, 3}};
    for (const Case& c : cases) {
        // The division rounds up: 3 tiles fill one row, the fourth opens a second, and 7 tiles
        // need three rows, which is 330 units of height.
        EXPECT_EQ(MapView::Rows(c.tiles), c.rows) << c.tiles;
        EXPECT_FLOAT_EQ(MapView::kRowHeight * MapView::Rows(c.tiles), 110.f * c.rows);
    }
}

TEST(BestTime, MinutesSecondsAndTruncatedHundredths) {
    struct Case {
        float s;
        const char* text;
    } cases[] = {{83.456f, "01:23.45"}, {0, "00:00.00"}, {59.999f, "00:59.99"}, {600.5f, "10:00.50"}};
    // Hundredths are cut, not rounded. 83.456 s ends in .45, and 59.999 s stays at 00:59.99 where
    // rounding would carry it to 01:00.00.
    for (const Case& c : cases) EXPECT_EQ(menu::FormatSeconds(c.s), c.text) << c.s;
}

TEST_F(Levels, TheEpisodeShowsItsLevelsButNotItsExam) {
    Open();
    Episode& ep = *Maps().Episodes[0];
    // The exam sits in the same list as the levels, so the tiles are one fewer than the maps. An
    // episode with ten maps would show nine tiles in three rows, 330 units high.
    ASSERT_EQ(View().mapList.size(), ep.maps.size() - 1);
    EXPECT_FLOAT_EQ(View().levelContainer->sizeDelta.y, 110.f * MapView::Rows(static_cast<int>(ep.maps.size()) - 1));
    EXPECT_EQ(TextOf(M("txtEpisodeName")), TextLuangerManager::GetStringById(ep.episode_name));
    // The first level is open, the next ones locked.
    EXPECT_TRUE(TileOf(0)->btnClick->interactable);
    // A locked tile shows its state twice, by refusing the press and by its overlay, and the two
    // must agree.
    EXPECT_FALSE(TileOf(1)->btnClick->interactable);
    EXPECT_TRUE(TileOf(1)->Locked->activeSelf());
}

TEST_F(Levels, PlayedTilesShowStarsAndBestTimeUnplayedOnesNeither) {
    // This first entry only makes the map data available for writing. The tiles under test are
    // built after the restart below, from what was stored.
    Enter(BackPanel::Normal);
    Map& first = *Maps().Episodes[0]->maps[0];
    first.SetStarNum(2);
    first.SetBestTime(83.456f);
    // Played is a flag of its own beside the stars and the time, and the second map, which lacks
    // it, shows neither.
    first.played = true;
    Maps().Episodes[0]->maps[1]->SetLocked(false);  // unlocked, never raced
    Restart(BackPanel::Map);
    Wait(0.5f);
    MapSelelct* played = TileOf(0);
    int bright = 0, dark = 0;
    for (auto& s : played->stars) {
        EXPECT_TRUE(s->gameObject()->activeInHierarchy());
        (s->sprite == played->brightStar ? bright : dark)++;
    }
    // Two stars were earned, so of the three on the tile two carry the bright sprite and one does
    // not.
    EXPECT_EQ(bright, 2);
    EXPECT_EQ(dark, 1);
    EXPECT_EQ(played->txtBestTime->text, "01:23.45");
    EXPECT_TRUE(played->txtBestTime->gameObject()->activeInHierarchy());
    MapSelelct* fresh = TileOf(1);
    for (auto& s : fresh->stars) EXPECT_FALSE(s->gameObject()->activeInHierarchy());
    // It is the holder around the time text that is switched off, so the parent's own flag is
    // checked as well.
    EXPECT_FALSE(fresh->txtBestTime->gameObject()->parent()->activeSelf());
    // A level never raced can still be played; only the lock closes a tile.
    EXPECT_TRUE(fresh->btnClick->interactable);
}

TEST_F(Levels, EveryEpisodeButtonStaysWithinReach) {
    Open();
    // Both rectangles are in screen pixels, so they compare directly whatever the nesting. Only
    // top and bottom are checked, with one pixel of slack for rounding.
    const RectPx view = Obj(M("Episodes"))->GetComponent<RectTransform>()->Layout().ScreenBounds();
    for (auto& b : View().btnEpisodes) {
        const RectPx r = b->GetComponent<RectTransform>()->Layout().ScreenBounds();
        EXPECT_GE(r.y, view.y - 1) << b->gameObject()->name;
        EXPECT_LE(r.y + r.h, view.y + view.h + 1) << b->gameObject()->name;
    }
}

TEST_F(Levels, PressingTheSelectedEpisodeAgainOnlyClicks) {
    Open();
    // The tile's address serves as its identity: the same pointer after the press means the grid
    // was not built again.
    GameObject* firstTile = View().mapList[0].get();
    // Earlier sounds have to go, because the last check wants the complete list to be a single
    // click.
    UISound::ClearPlayed();
    Tap(M("Episodes/mapContainer/Episode0"));
    Wait(0.5f);
    EXPECT_EQ(View().mapList[0].get(), firstTile);
    EXPECT_EQ(UISound::played(), std::vector<std::string>{"click"});
}

TEST_F(Levels, ALockedEpisodeOpensItsExamWhoseFeeIsPaidBeforeTheLoad) {
    Open();
    Episode& ep = *Maps().Episodes[1];
    ASSERT_TRUE(ep.EpisodeLocked());
    // The rest of the test counts coins, so this exam must be one that is priced in them.
    ASSERT_TRUE(ep.exam_price_type);
    Tap(M("Episodes/mapContainer/Episode1"));
    Wait(0.5f);
    EXPECT_TRUE(Shown(M("imgExam")));
    EXPECT_EQ(TextOf(M("imgExam/Panel/txtPrize")), std::to_string(ep.exam_price));
    // Too few coins: refused, nothing spent.
    const int coins = Player().Coins();
    // The refusal can be seen only if the starting balance does not already cover the fee.
    ASSERT_LT(coins, ep.exam_price);
    Tap(M("imgExam/Panel/btnExam"));
    EXPECT_EQ(Player().Coins(), coins);
    EXPECT_FALSE(Shown("Canvas/Load"));
    EXPECT_TRUE(Played("wrong"));
    Player().AddCoins(ep.exam_price);
    Tap(M("imgExam/Panel/btnExam"));
    // The balance was raised by exactly the fee, so being back at the old value means it was taken
    // once. The loading screen is only just up at this point, so the fee was not left until the
    // race.
    EXPECT_EQ(Player().Coins(), coins);
    EXPECT_EQ(Maps().currentMap, ep.ExamMap());
    EXPECT_TRUE(Shown("Canvas/Load"));
}

TEST_F(Levels, BackWithTheBoostPanelOpenChangesNothing) {
    Open();
    Tap(M("btnNext"));
    Wait(0.3f);
    ASSERT_TRUE(Shown(M("imgGameConfig")));
    Tap(M("btnBack"));
    // Two frames give a delayed reaction to the back press the chance to show itself.
    Frames(2);
    EXPECT_TRUE(Shown(kMap));
    EXPECT_TRUE(Shown(M("imgGameConfig")));
    EXPECT_FALSE(Shown(kGarage));
}

TEST_F(Levels, FreeNitroPaysThreeAtOnceAndStaysTakenUntilTheNextEntry) {
    Open();
    Tap(M("btnNext"));
    Wait(0.3f);
    const std::string pair = "imgGameConfig/Panel/CardFreeNos/";
    // No video is loaded in a fresh process: the diamond variant shows.
    ASSERT_TRUE(Shown(M(pair + "btnFreeNosForDia")));
    EXPECT_FALSE(Shown(M(pair + "btnFreeNosForAd")));
    const int nos = Player().Nos(), tickets = Player().Tickets();
    Tap(M(pair + "btnFreeNosForDia"));
    // The three Nos and the ten tickets change hands on the press, before any level is started.
    EXPECT_EQ(Player().Nos(), nos + 3);
    EXPECT_EQ(Player().Tickets(), tickets - 10);
    EXPECT_TRUE(Boosts().getedFreeNos);
    EXPECT_TRUE(Shown(M(pair + "imgFreeNos")));
    // Both variants close, the hidden one too, so the gift cannot be taken again through the other
    // button.
    EXPECT_FALSE(View().btnFreeNosForDia->interactable);
    EXPECT_FALSE(View().btnFreeNosForAd->interactable);
    EXPECT_TRUE(Toasted(Tag(TextTag::Get) + "3 Nos."));
    // Short of coins for another boost: refused.
    Player().GetCoins(Player().Coins());
    Tap(M("imgGameConfig/Panel/CardDoubleReward/btnDoubleRewardForCoins"));
    // 1 is the value without a boost, so the refused press must leave it there.
    EXPECT_EQ(Boosts().rewadMultiple, 1);
    EXPECT_TRUE(Played("wrong"));
    Restart(BackPanel::Map);
    EXPECT_FALSE(Boosts().getedFreeNos);
    Wait(0.5f);
    // The panel has to be opened again after the restart before its button can be judged.
    Tap(M("btnNext"));
    Wait(0.3f);
    EXPECT_TRUE(View().btnFreeNosForDia->interactable);
}

TEST_F(Levels, ChoosingAndPlayingALevelOpensTheLoadingScreen) {
    Open();
    Tap(M("imgLevelCotiner/levelContainer/" + View().mapList[0]->name));
    // A tile press only chooses the map. Loading waits for the play button inside the boost panel.
    EXPECT_EQ(Maps().currentMap, Maps().Episodes[0]->maps[0]);
    Tap(M("btnNext"));
    Wait(0.3f);
    Tap(M("imgGameConfig/Panel/btnPlay"));
    EXPECT_TRUE(Shown("Canvas/Load"));
    EXPECT_TRUE(Played("start"));
}

TEST(LoadPercent, TheHoldAtNinetyCountsAsDone) {
    struct Case {
        float progress;
        int percent;
    } cases[] = {{0, 0}, {0.5f, 50}, {0.88f, 88}, {0.885f, 88}, {0.875f, 88}, {0.896f, 100}, {0.9f, 100}, {1, 100}};
    // The value is rounded to a whole percent before it is compared with ninety: 0.896 is 89.6,
    // becomes 90 and is reported as 100. Halves go to the even number, so 0.875 (87.5) and 0.885
    // (88.5) both give 88.
    for (const Case& c : cases) EXPECT_EQ(LoadImg::ReportedPercent(c.progress), c.percent) << c.progress;
}

TEST_F(Levels, TheLoadingBarClimbsOnePercentAFrameAndSwitchesOnlyWhenFull) {
    Open();
    // The map is set by hand because the loading screen is opened here without a tile press, and
    // it reads the current map to know what to load.
    Maps().currentMap = Maps().Episodes[0]->maps[0];
    GameObject* load = Obj("Canvas/Load");
    load->SetActive(true);
    Frames(1);  // first frame: the load starts
    LoadImg* li = load->GetComponent<LoadImg>();
    ASSERT_TRUE(li->loading);
    // The hint is one of the eleven driving tips.
    std::set<std::string> hints;
    for (int t = LoadImg::kFirstHint; t <= LoadImg::kLastHint; ++t) hints.insert(Tag(static_cast<TextTag>(t)));
    EXPECT_TRUE(hints.count(li->txtTs->text)) << li->txtTs->text;
    // Race scenes are named by their id written as text.
    const std::string race = std::to_string(Maps().currentMap->sceneId);
    int frames = 0;
    float last = 0;
    std::string lastText;
    // The cap of 400 frames ends the loop if the switch never comes, and the scene check after it
    // then fails.
    while (SceneManager::GetActiveScene()->name() == "Garage" && frames < 400) {
        Frames(1);
        ++frames;
        // The scene may have changed during the frame just run. The loading screen belongs to the
        // garage scene, so li must not be touched after that.
        if (SceneManager::GetActiveScene()->name() != "Garage") break;
        const float fill = li->imgload->fillAmount;
        // One percent is the largest step allowed in a frame; the extra 0.0001 absorbs float
        // error.
        EXPECT_LE(fill - last, 0.0101f) << "frame " << frames;
        // The shown progress may trail the load but not run ahead of it. The lower bound of 0
        // covers an mCur that is still negative.
        EXPECT_LE(li->mProgress, std::max(li->mCur, 0));
        if (frames == 1) {
            EXPECT_EQ(li->mProgress, 1);
            EXPECT_EQ(li->txtJindu->text, "1%");
        }
        last = fill;
        lastText = li->txtJindu->text;
    }
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), race);
    // From empty to full at one percent a frame takes at least 100 frames, so fewer would mean a
    // jump.
    EXPECT_GE(frames, 100);
    // This is the last text read before the scene changed, so the switch waited for a full bar.
    EXPECT_EQ(lastText, "100%");
}

}  // namespace
}  // namespace apex::test
