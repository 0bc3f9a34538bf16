// The pause panel and the results screen inside a shipped race scene, driven frame by frame:
// the audio and time around the two pause pages, when settings are saved, what the results
// sheet shows for a given record, the rate prompt's conditions, and every tap order paying the
// race's coins at most once.
#include <gtest/gtest.h>

#include "audio/sound_manager.h"
#include "core/game_context.h"
#include "core/player_manager.h"
#include "core/prefs_store.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/vehicle/vehicle_controller.h"
#include "race/input_system.h"
#include "cameras/car_camera.h"
#include "ui/text_luanger_manager.h"
#include "race/race_env.h"  // tests/race
#include "rewards/reward_panel.h"
#include "screens/race/game_view.h"
#include "screens/race/over_view.h"
#include "screens/race/pause_view.h"
#include "settings/set_manager.h"

namespace apex {
namespace {

// Each test starts inside a running race on level 0, with `pause` and `over` taken from that
// scene's panels. Entering the level again brings in new panels, so a test that calls Enter a
// second time must read Instance again before it uses either pointer.
class RaceScreens : public test::RaceWorld {
protected:
    void SetUp() override {
        RaceWorld::SetUp();
        TextLuangerManager::InitDicByLuange(LanguageType::Chinese);  // the sheets below are read in Chinese
        Enter(0);
        pause = PauseView::Instance;
        over = OverView::Instance;
        ASSERT_TRUE(pause && over);
    }
    // An unset reference counts as inactive, and an object that is itself on but has a
    // switched-off parent does too. The checks are therefore about what is really shown, not about
    // an object's own flag.
    static bool Active(const Ref<GameObject>& g) { return g && g->activeInHierarchy(); }
    template <class T>
    static bool Active(const Ref<T>& c) {
        return c && c->gameObject()->activeInHierarchy();
    }
    AudioSource* Music() { return SoundManager::Instance->musicAudioCSource.get(); }
    AudioSource* Engine() { return Race().playerCarControll->engineSound->GetComponent<AudioSource>(); }
    int Coins() { return PlayerManager::Instance->Coins(); }
    // Handed out by reference so that a test can also plant a total, as the lost-race test does
    // with 100 before the sheet is opened.
    int32_t& AllRecond() { return GameContext::gameContext->allRecond; }

    // A finished race's record: the player third of four over `laps` laps, one star, first pass.
    static OverArgs Record(int laps = 2, int rank = 3, int stars = 1) {
        std::vector<OverRankInfoArgs> rows;
        // Each car's time is 60 seconds plus its place, so third place has 63, the same figure
        // SetInfo gets below as the race time. Laps follow the same pattern with 31, 32 and so on,
        // which keeps a lap time from being mistaken for a race time in the checks.
        for (int r = 1; r <= 4; ++r)
            rows.emplace_back(r, r == rank ? "You" : "Rival" + std::to_string(r), CarLevel::B, "Comet", 60.f + r,
                              r == rank, laps);
        std::vector<LapdateArgs> lapRows;
        for (int l = 1; l <= laps; ++l) lapRows.emplace_back(l, 30.f + l, l, 0);
        OverArgs oa(rows, lapRows, stars, 0, false, 0, rank, 1);
        oa.SetInfo(false, 0, 60.f + rank, 1000, 400);
        // A pass award goes with at least one star; zero stars is how these tests describe a lost
        // race. With the default arguments the sheet's total comes to 1300, of which 300 is this
        // award.
        oa.passAward = stars > 0 ? 300 : 0;
        return oa;
    }
    // The results from the banner to the prize block, as the race hands them over.
    void Results(const OverArgs& oa) {
        // The panel runs as a coroutine, so it needs frames to move on. The first 60, about a
        // second and a third at 45 a second, bring the banner to the point where Next can be
        // tapped; the tap then leads on to the sheet itself.
        over->StartRoutine(over->ShowOverPanel(oa));
        Frames(60);
        over->OnBtnNextClick();
        Frames(80);  // the rows, the lap block and the prizes are all in
    }
    // The object holding a prize's text together with its caption. The sheet moves these as a
    // whole, so positions are compared on the parent and not on the text.
    GameObject* Row(const Ref<Text>& t) { return t->gameObject()->parent(); }

    PauseView* pause = nullptr;
    OverView* over = nullptr;
};

// ------------------------------------------------------------------ pause

TEST_F(RaceScreens, PauseKeepsTheMusicTheNitroPageSilencesItAndResumeRestartsTheLoops) {
    // Two seconds of play put the music well past the half-second mark, so that finding it below
    // 0.5 after the resume can only mean that the clip was started over.
    Frames(90);
    ASSERT_TRUE(Music()->isPlaying());
    ASSERT_TRUE(Engine()->isPlaying());
    PanelBase<GameView>::Instance->OnBtnPauseClick();
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_TRUE(Active(pause->imgPause));
    // On the pause page the music must stay audible while the volume sliders are in use, but the
    // engine loop is switched off with the race.
    EXPECT_TRUE(Music()->isActiveAndEnabled() && Music()->isPlaying());
    EXPECT_FALSE(Engine()->isActiveAndEnabled());

    // The first page is closed before the second opens, and the time scale must stay at 0 across
    // the change: hiding a page is not a resume. Only the resume button starts the countdown.
    pause->HidePanel();
    pause->ShowGetNos();
    EXPECT_TRUE(Active(pause->imgNos));
    EXPECT_FALSE(Active(pause->imgPause));
    EXPECT_FALSE(Music()->isActiveAndEnabled());
    EXPECT_FALSE(Music()->isPlaying());
    EXPECT_EQ(Time::timeScale(), 0.f);

    pause->OnBtnResumeClick();
    EXPECT_FALSE(Active(pause->imgNos));
    // The countdown is still going after 40 frames and over after 50. Other tests here wait 50
    // frames after a resume for the same reason.
    Frames(40);  // the 3-2-1 runs on real time while the race stands still
    EXPECT_TRUE(pause->counting());
    EXPECT_EQ(Time::timeScale(), 0.f);
    Frames(10);
    EXPECT_FALSE(pause->counting());
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_TRUE(Music()->isPlaying());
    EXPECT_LT(Music()->time(), 0.5f) << "the music starts again from the beginning of its clip";
    EXPECT_TRUE(Engine()->isActiveAndEnabled());
    EXPECT_TRUE(Engine()->isPlaying());
}

TEST_F(RaceScreens, APageOpenedDuringTheCountdownKeepsTheRaceFrozen) {
    pause->ShowPanel();
    pause->OnBtnResumeClick();
    Frames(20);
    pause->ShowGetNos();  // the empty-stock press arrives mid-countdown
    // The countdown begun above would have ended about 30 frames into this wait. If opening the
    // page did not cancel it, it would set the time scale back to 1 behind the open page.
    Frames(80);
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_TRUE(Active(pause->imgNos));
}

TEST_F(RaceScreens, BackPausesARunningRaceAndResumesFromEitherPage) {
    Frames(10);
    // OnBack returns true when it acted on the key and false when there was nothing for it to do.
    // From a running race it opens the pause page; from either page it starts the countdown.
    EXPECT_TRUE(pause->OnBack());
    EXPECT_TRUE(Active(pause->imgPause));
    EXPECT_EQ(Time::timeScale(), 0.f);
    pause->PauseRunningRace();  // the app leaving while paused changes nothing
    EXPECT_TRUE(Active(pause->imgPause));
    EXPECT_TRUE(pause->OnBack());
    EXPECT_TRUE(pause->counting());
    EXPECT_FALSE(pause->OnBack()) << "nothing to do while the countdown runs";
    Frames(50);
    EXPECT_EQ(Time::timeScale(), 1.f);
    // Here the nitro page is opened straight from the running race, without the pause page before
    // it, and back must still lead out of it.
    pause->ShowGetNos();
    EXPECT_TRUE(pause->OnBack());
    Frames(50);
    EXPECT_EQ(Time::timeScale(), 1.f);
    Race().GameOver();
    EXPECT_FALSE(pause->OnBack()) << "a finished race has no pause";
    // Once the race is over, the call made when the app leaves must not open the page either, just
    // as the back key does not.
    pause->PauseRunningRace();
    EXPECT_FALSE(Active(pause->imgPause));
}

TEST_F(RaceScreens, SlidersAreSavedOnlyWhenThePageIsLeft) {
    SetManager& sm = *SetManager::Instance;
    const float music = sm.MusicVolume(), sound = sm.SoundVolume();
    // Two rounds, one for each way off the page. The second starts from what the first saved, so
    // its expected old values are 0.2 and 0.3 instead of the ones read at the top.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "resume" : "restart");
        pause->ShowPanel();
        EXPECT_FLOAT_EQ(pause->musicSlider->value(), sm.MusicVolume());
        pause->musicSlider->SetValue(0.2f);
        // The sound value differs between the rounds, 0.3 and then 0.4, so the second round can
        // tell a new save from the one left by the first. The music value is 0.2 both times and
        // could not show that.
        pause->soundSlider->SetValue(0.3f + 0.1f * static_cast<float>(way));
        Frames(5);
        // The sliders have moved and frames have passed, yet the manager must still give the old
        // values; they change when the page is left, a few lines down.
        EXPECT_FLOAT_EQ(sm.MusicVolume(), way == 0 ? music : 0.2f);
        EXPECT_FLOAT_EQ(sm.SoundVolume(), way == 0 ? sound : 0.3f);
        if (way == 0)
            pause->OnBtnResumeClick();
        else
            pause->OnBtnLoadScen(false);
        EXPECT_FLOAT_EQ(sm.MusicVolume(), 0.2f);
        EXPECT_FLOAT_EQ(sm.SoundVolume(), 0.3f + 0.1f * static_cast<float>(way));
        // Read from the store as well as from the manager. The default of -1 is no possible slider
        // value, so a key that was never written shows up at once.
        EXPECT_FLOAT_EQ(PrefsStore::GetFloat(Set::kSoundVolume, -1), 0.3f + 0.1f * static_cast<float>(way));
        // After a resume the countdown has to finish before the next round opens the page again.
        // The restart is the last round and needs no wait, as its time scale is checked right
        // away.
        if (way == 0) Frames(50);
    }
    EXPECT_EQ(Time::timeScale(), 1.f) << "restart resets the time scale before the load";
}

TEST_F(RaceScreens, TheArrowLayoutSwitchesAtOnceAndIsSavedTheCameraIsOnlyMarked) {
    CarCamera* cam = CarCamera::Instance;
    ASSERT_NE(cam, nullptr);
    pause->ShowPanel();
    pause->OnBtnControllChange(1);
    EXPECT_TRUE(InputSystem::Instance->arrowInput);
    EXPECT_EQ(SetManager::Instance->ControlType(), 1);
    EXPECT_EQ(PrefsStore::GetInt(Set::kControl, -1), 1);
    // The marker hangs on the button of the layout that is not in use, so choosing the arrows
    // moves it to the other button and dims that one, while the arrow button goes to plain white.
    EXPECT_EQ(pause->imgNoSet0->parent(), pause->btnGray->gameObject());
    EXPECT_EQ(pause->btnGray->GetComponent<Image>()->color, PauseView::kUnchosen);
    EXPECT_EQ(pause->btnArrow->GetComponent<Image>()->color, Color::white());
    EXPECT_TRUE(PanelBase<GameView>::Instance->btnSteerLeft->gameObject()->activeSelf());

    const int mode = cam->cameraSwitchCount;
    pause->OnBtnCameraChange(1);
    EXPECT_EQ(SetManager::Instance->CameraType(), 1);
    // The choice is stored at once, but the camera's own counter must read the same as before the
    // tap. It is applied when the next race is set up, which the end of this test checks.
    EXPECT_EQ(cam->cameraSwitchCount, mode) << "the running race keeps its camera";
    EXPECT_EQ(pause->imgNoSet1->parent(), pause->btnInCar->gameObject());
    pause->OnBtnCameraChange(7);  // not a camera: saved as asked, the marker stays
    EXPECT_EQ(pause->imgNoSet1->parent(), pause->btnInCar->gameObject());

    // The next race is set up with both choices.
    pause->OnBtnLoadScen(false);
    Frames(3);
    // The tap with 7 above was stored too, so a real camera number is put back before the next
    // race reads the setting.
    SetManager::Instance->CameraType(1);
    Enter(0);
    CarCamera* cam2 = CarCamera::Instance;
    ASSERT_NE(cam2, nullptr);
    EXPECT_EQ(cam2->cameraSwitchCount, 1);
    EXPECT_TRUE(InputSystem::Instance->arrowInput);
}

// ------------------------------------------------------------------ results sheet

TEST_F(RaceScreens, TheSheetShowsTheRecordsRowsMedalsAndPrizes) {
    struct Case {
        const char* name;
        int laps, rank, stars;
        bool firstPass, record, exam;
        float vsBest;  // race time minus the earlier best; 99 for none
    } cases[] = {
        {"one lap, third, first pass", 1, 3, 1, true, false, false, 99},
        {"fourth: no medal, lost", 2, 4, 0, false, false, false, 99},
        {"a repeat without first pass or record: Pass, the rows close up", 2, 2, 2, false, false, false, 0.f},
        {"a new record", 3, 1, 3, false, true, false, -1.25f},
        {"an exam won", 3, 1, 3, true, false, true, 99},
        {"an exam lost", 3, 2, 0, false, false, true, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene is entered afresh for each case, because the sheet shifts its rows and their
        // places must be the original ones when they are measured below.
        Enter(0);
        over = OverView::Instance;
        OverArgs oa = Record(c.laps, c.rank, c.stars);
        oa.isExam = c.exam;
        // These replace the awards Record filled in, so each case has its own total: a first pass
        // gives 1000 + 300 = 1300, a new record without first pass 300 + 400 = 700, and a plain
        // repeat 300.
        oa.fristPassAward = c.firstPass ? 1000 : 0;
        oa.record = c.record ? 400 : 0;
        oa.hasBestTime = c.vsBest != 99;
        oa.time = c.vsBest;
        oa.besttime = 62.f;
        // Both places are taken before the sheet runs. Without a first pass the star row must end
        // where the first-pass row was, and the record row where the star row was.
        const Vector3 firstAt = Row(over->txtFirstPassPrize)->transform()->localPosition();
        const Vector3 starAt = Row(over->txtStarPrize)->transform()->localPosition();
        Results(oa);

        EXPECT_EQ(Active(over->imgRank), c.rank < 4);
        // One lap row per lap; a one-lap race's row holds the whole race time.
        std::vector<OverLapInfo*> laps;
        over->overLapInfoPos->gameObject()->GetComponentsInChildren<OverLapInfo>(laps);
        ASSERT_EQ(laps.size(), static_cast<size_t>(c.laps));
        EXPECT_EQ(laps[0]->lap->text, "第1圈");
        // In the one-lap case the lap entry says 31 seconds but the race took 63, and the sheet
        // must show 63. With more laps the first row shows its own lap, 30 + 1 = 31.
        EXPECT_EQ(laps[0]->time->text, c.laps == 1 ? Help::FormatSeconds(60.f + c.rank) : "00:31.00");
        std::vector<OverRankInfo*> order;
        over->CarsInfoOverPos->gameObject()->GetComponentsInChildren<OverRankInfo>(order);
        EXPECT_EQ(order.size(), 4u);
        EXPECT_EQ(over->txtRank->text, std::to_string(c.rank));
        EXPECT_EQ(Active(over->txtRecord), oa.hasBestTime);
        if (c.vsBest == 0.f) {
            EXPECT_EQ(over->txttime->text, "<color=red>00:00.00</color>") << "equal is not a new best";
        }
        if (c.vsBest < 0) {
            // The difference is -1.25 seconds; the sheet drops the sign and lets green stand for
            // faster.
            EXPECT_EQ(over->txttime->text, "<color=green>00:01.25</color>");
        }

        const bool won = c.stars > 0;
        EXPECT_EQ(Active(over->btnContinue), true);
        // An exam cannot be run again from the sheet, whether it was won or lost; Continue is
        // there in every case.
        EXPECT_EQ(Active(over->btnRunAgain), !c.exam);
        if (!won) {
            EXPECT_EQ(over->txtFirstPass->text, "失败");
            EXPECT_EQ(over->txtFirstPass->color, OverView::kFailColor);
            EXPECT_TRUE(Active(over->noReward));
            EXPECT_EQ(AllRecond(), 0) << "a lost race has nothing to pay";
            continue;
        }
        EXPECT_EQ(AllRecond(), oa.fristPassAward + oa.passAward + oa.record);
        EXPECT_EQ(over->txtAllRecond->text, std::to_string(AllRecond()));
        EXPECT_EQ(Active(over->txtRecondPrize), c.record);
        EXPECT_EQ(Active(over->txtFirstPassPrize), c.firstPass);
        if (!c.firstPass) {
            EXPECT_EQ(over->txtFirstPass->text, "通过");  // "Pass"
            EXPECT_EQ(over->txtFirstPass->color, Color::white());
            EXPECT_EQ(Row(over->txtStarPrize)->transform()->localPosition(), firstAt);
            EXPECT_EQ(Row(over->txtRecondPrize)->transform()->localPosition(), starAt);
        }
        EXPECT_EQ(over->txtForStar->text, std::to_string(c.stars) + "星奖励");
    }
}

TEST_F(RaceScreens, TheRatePromptComesOncePerConditionAndNeverTwiceAfterOneRace) {
    auto prompts = [&] {
        int n = 0;
        // A prompt is recognised by its rate button among the sheet's direct children. The lambda
        // captures by reference, so it follows `over` when that is set to a new scene's panel.
        for (auto& ch : over->imgSettlement->gameObject()->children())
            if (ch->Find("Panel/btnRate")) ++n;
        return n;
    };
    PlayerManager& pm = *PlayerManager::Instance;
    for (int id = 0; id < 3; ++id) Level(id).SetStarNum(3);
    struct Step {
        int nosUses;
        int prompts;
        // All three races meet both conditions, three stars and many nitro uses. The first prompts
        // for the stars and leaves the nitro flag unset, the second prompts for the nitro, and the
        // third finds both flags set and shows nothing.
        bool threeStarFlag, nosFlag;
    } steps[] = {{9, 1, true, false}, {9, 1, true, true}, {9, 0, true, true}};
    for (const auto& s : steps) {
        Enter(0);
        over = OverView::Instance;
        // Set before the results open, since the prompt's conditions are judged while the sheet
        // runs.
        Race().useNosNum = s.nosUses;
        Results(Record(2, 1, 3));
        EXPECT_EQ(prompts(), s.prompts);
        EXPECT_EQ(pm.Frist_three_star(), s.threeStarFlag);
        EXPECT_EQ(pm.Frist_used_nos(), s.nosFlag);
    }
    // The prompt's close button removes it.
    pm.SetFrist_used_nos(false);
    Enter(0);
    over = OverView::Instance;
    Race().useNosNum = 6;
    Results(Record(2, 1, 3));
    ASSERT_EQ(prompts(), 1);
    for (auto& ch : over->imgSettlement->gameObject()->children())
        if (GameObject* b = ch->Find("Panel/btnCanel")) b->GetComponent<Button>()->onClick.Invoke();
    Frames(1);
    EXPECT_EQ(prompts(), 0);
}

// ------------------------------------------------------------------ paid once

TEST_F(RaceScreens, EveryOrderOfWaysOutPaysTheRaceOnceAtMost) {
    using Way = void (*)(OverView&);
    const Way cont = [](OverView& v) { v.OnBtnContinueClick(); };
    const Way again = [](OverView& v) { v.OnBtnRunAgainClick(); };
    const Way twice = [](OverView& v) { v.GetDoubleReward(); };
    const Way cancel = [](OverView& v) { v.LoadGrage(); };
    struct Case {
        const char* name;
        std::vector<Way> taps;
        // How many times the race's total is added to the coins: 2 for the double reward, 1 for
        // any other first tap. The second tap must add nothing, so the first one alone decides the
        // number.
        int times;
    } cases[] = {
        {"Continue, then Run Again in the same frame", {cont, again}, 1},
        {"Run Again, then Continue", {again, cont}, 1},
        {"the double reward, then a late cancel", {twice, cancel}, 2},
        {"the double reward twice", {twice, twice}, 2},
        {"cancel, then a late double reward", {cancel, twice}, 1},
        {"Run Again, then a late double reward", {again, twice}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Enter(0);
        over = OverView::Instance;
        Results(Record());
        // Coins carry over from case to case, so the balance is read anew each time and only the
        // gain is compared.
        const int before = Coins(), total = AllRecond();
        ASSERT_EQ(total, 1300);
        // No frame runs between the taps, so the second reaches a panel that still exists while
        // the next scene is pending. Here the panel itself has to refuse it.
        for (Way w : c.taps) w(*over);
        EXPECT_EQ(Coins(), before + c.times * total);
        EXPECT_TRUE(over->left());
        for (const Ref<Button>* b : {&over->btnContinue, &over->btnRunAgain, &over->btnNext})
            EXPECT_FALSE((*b)->interactable) << "no button takes a tap while the next scene loads";
        Frames(60);
        // Checked again after the load has had time to run, so that a payment made late, by a
        // coroutine or by the next scene, would be noticed too.
        EXPECT_EQ(Coins(), before + c.times * total);
    }
}

TEST_F(RaceScreens, ALostRaceNeverPaysAnEarlierTotal) {
    AllRecond() = 100;  // the start-up value, or the total of an earlier race
    // Fourth place with no stars. Opening the sheet has to replace the planted 100 with 0, or the
    // tap on Continue would pay it out.
    Results(Record(2, 4, 0));
    const int before = Coins();
    over->OnBtnContinueClick();
    over->OnBtnRunAgainClick();
    EXPECT_EQ(Coins(), before);
    EXPECT_EQ(over->offer(), nullptr) << "no doubling offer after a loss";
    // Continue won: the garage opens on the level selection.
    Frames(3);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Garage");
    EXPECT_EQ(GameMgr::bp, BackPanel::Map);
}

}  // namespace
}  // namespace apex
