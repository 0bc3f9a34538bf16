// The back key (Escape here, Android's back on a phone) in the garage scene: it does what the
// top layer's back or close button does, innermost first, and at the main menu it only asks.
#include "ads/consent.h"
#include "platform/input/input.h"
#include "rewards/bonus.h"
#include "rewards/reward_panel.h"
#include "rewards/sign.h"
#include "screens/garage_fixture.h"
#include "screens/menu/cars_view.h"
#include "screens/menu/map_view.h"
#include "screens/menu/menu_common.h"
#include "screens/menu/menu_view.h"
#include "settings/set_view.h"

namespace apex::test {
namespace {

// Presses the key through the input layer and then asks the views what is showing. The checks
// follow the views' Instance pointers, so a test has to call Enter before using them.
class BackKey : public GarageScene {
protected:
    // One frame with the key down and one with it up make a complete press. Without the second
    // frame the next call would find the key still held, and repeated presses would count as one.
    // Each call therefore moves the game on by two frames.
    void Back() {
        Input::SetKey("Escape", true);
        Frames(1);
        Input::SetKey("Escape", false);
        Frames(1);
    }
    // An unset root counts as not shown. The whole parent chain is checked, so a panel under a
    // hidden parent is not shown either, even if it is active itself.
    static bool PanelShown(const Ref<GameObject>& root) { return root && root->activeInHierarchy(); }
    static bool MenuShown() { return PanelShown(MenuView::Instance->UIRoot); }
    static bool GarageShown() { return PanelShown(CarsView::Instance->UIRoot); }
    static bool MapShown() { return PanelShown(MapView::Instance->UIRoot); }
    static bool Asking() { return PanelShown(ShareView::Instance->UIRoot); }
};

// With nothing open, the key raises the confirmation, and a second press takes it away again. An
// open language list is closed before the question can come up.
TEST_F(BackKey, AtTheMenuItAsksAndNeverQuits) {
    Enter();
    ASSERT_TRUE(MenuShown());
    Back();
    EXPECT_TRUE(Asking());
    EXPECT_TRUE(Shown("Canvas/ShareView/Root/Panel/btnYes"));
    Back();  // as "no"
    EXPECT_FALSE(Asking());
    EXPECT_TRUE(MenuShown());
    Tap(std::string(kMenu) + "/btnSelecteLanguage");
    Back();  // closes the language list first
    EXPECT_FALSE(MenuView::Instance->imgLanguages->gameObject()->activeSelf());
    EXPECT_FALSE(Asking());
    // Six presses in a row open and close the question by turns, and none of them may be taken as
    // its yes.
    for (int i = 0; i < 6; ++i) Back();
    EXPECT_FALSE(Device::quitRequested()) << "only the confirmation's yes quits";
}

// While the consent question is up the key is swallowed: the question stays and the menu below
// does not react. Once it is answered, the next press reaches the menu and raises the
// confirmation.
TEST_F(BackKey, TheConsentQuestionIsAnsweredNotDismissed) {
    Enter();
    ConsentUI* consent = ConsentUI::consentUI;
    ASSERT_NE(consent, nullptr);
    consent->ShowConsent(true, false);
    Back();
    EXPECT_TRUE(consent->consentObj->activeInHierarchy());
    EXPECT_FALSE(Asking()) << "nothing under the question moves";
    consent->ConsentYes();
    Back();
    EXPECT_TRUE(Asking());
}

TEST_F(BackKey, GarageLayersCloseInnermostFirstThenTheMenu) {
    Enter(BackPanel::Cars);
    Wait(0.6f);
    ASSERT_TRUE(GarageShown());
    CarsView& cv = *CarsView::Instance;
    Wait(9);  // untouched: the idle tour takes over
    ASSERT_TRUE(cv.dragCamera->wander);
    Back();
    Wait(1.5f);
    EXPECT_FALSE(cv.dragCamera->wander) << "back ends the tour first";
    EXPECT_TRUE(GarageShown());
    // Each layer is opened by the handler its button uses, and has its own test for being shown.
    // The lambdas hold cv by reference, so they are of use only within this test.
    struct Layer {
        const char* name;
        std::function<void()> open;
        std::function<bool()> shown;
    } layers[] = {
        {"upgrades", [&] { cv.OnBtnShowUpClick(); }, [&] { return cv.UpOpen(); }},
        {"paint", [&] { cv.OnBtnColorClick(); }, [&] { return cv.ColorOpen(); }},
        {"wheel", [&] { cv.OnBtnBonusClick(); }, [] { return Bonus::Instance->IsShown(); }},
        {"settings", [&] { cv.OnBtnSetClick(); }, [] { return PanelShown(SetView::Instance->UIRoot); }},
        {"calendar", [&] { cv.OnBtnShowSignClick(); }, [] { return Sign::Instance->IsShown(); }},
        {"shop", [] { menu::OpenShop(2); }, [] { return ShopView::Instance->IsShown(); }},
        {"buy-more popup", [] { menu::AskToBuy("Coins", 2); },
         [] { return Shown("MessageUI/MessageWindow/tanchang"); }},
    };
    // The layers are opened one at a time over the garage. One press must close that layer and
    // nothing more: a press that fell through would show the menu.
    for (const Layer& l : layers) {
        l.open();
        Wait(0.5f);
        ASSERT_TRUE(l.shown()) << l.name;
        Back();
        Wait(0.5f);
        EXPECT_FALSE(l.shown()) << l.name;
        EXPECT_TRUE(GarageShown()) << "closing the " << l.name << " leaves the garage up";
        EXPECT_FALSE(MenuShown()) << l.name;
    }
    // The shop gave the garage back, and a due sign-in opened its calendar over it.
    ASSERT_TRUE(Sign::Instance->IsShown());
    Back();
    EXPECT_FALSE(Sign::Instance->IsShown());
    EXPECT_TRUE(GarageShown());
    // With no layer left, the same key leaves the garage for the menu. That press is used up by
    // the move, so the confirmation is not raised as well.
    Back();
    EXPECT_FALSE(GarageShown());
    EXPECT_TRUE(MenuShown());
    EXPECT_FALSE(Asking());
}

TEST_F(BackKey, TheRatePromptIsPutOffLikeItsLaterButton) {
    Enter(BackPanel::Cars);
    Wait(0.6f);
    CarsView& cv = *CarsView::Instance;
    // The prompt is made from its template directly, so the test does not have to meet the
    // conditions under which the game shows it.
    GameObject* prompt = Instantiate(cv.Rate.get(), cv.UIRoot.get());
    prompt->SetActive(true);
    Frames(1);
    const std::string path = std::string(kGarage) + "/" + prompt->name;
    // Proves that the path leads to this very object. Otherwise the null expected after the press
    // could just mean that the path was wrong.
    ASSERT_EQ(SceneManager::FindPath(path), prompt);
    Back();
    Frames(1);
    EXPECT_EQ(SceneManager::FindPath(path), nullptr) << "the prompt is gone";
    EXPECT_TRUE(GarageShown());
    EXPECT_FALSE(MenuShown());
}

TEST_F(BackKey, ASpinningWheelAndAFreshOfferHoldTheKey) {
    Enter(BackPanel::Cars);
    Wait(0.6f);
    CarsView::Instance->OnBtnBonusClick();
    Bonus& wheel = *Bonus::Instance;
    wheel.StartBonus(false);
    Frames(2);
    Back();
    EXPECT_TRUE(wheel.IsShown()) << "the disc still turns";
    EXPECT_TRUE(GarageShown());

    int paid = 0, doubled = 0;
    // The offer is opened by hand over the wheel, so its timing is known to the test and does not
    // depend on when the spin ends.
    RewardPanel* offer = RewardPanel::Open(wheel.RewardPlayScene.get(), wheel.UIRoot->parent());
    ASSERT_NE(offer, nullptr);
    // The first callback is the doubled reward and the second the plain amount, so a press of back
    // may raise paid but not doubled.
    offer->Init(
        RewardPanelInPanel::BounsPanel, RewardType::Coins, 100, [&] { ++doubled; }, [&] { ++paid; });
    Frames(2);
    Back();  // its cancel is not up yet
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(wheel.IsShown());
    // The cancel button appears after 1.5 seconds. This wait passes that point, and the same key
    // that was ignored above now acts as the button.
    Wait(1.6f);
    Back();  // as its cancel: pays the amount once
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(doubled, 0);
    // The offer is settled, so one more press must not pay it again.
    Back();
    EXPECT_EQ(paid, 1);
}

// Covers the three states of level selection: the exam panel closes first, the plain map goes back
// to the garage, and the boosts and the loading layer keep the key from doing anything.
TEST_F(BackKey, LevelSelectionClosesTheExamThenGoesBackButNotFromTheBoosts) {
    Enter(BackPanel::Map);
    Wait(0.5f);
    MapView& mv = *MapView::Instance;
    ASSERT_TRUE(MapShown());
    int locked = -1;
    // Stops at the first locked episode. If there is none, locked stays -1 and the assertion ends
    // the test before the value is used as an index.
    for (size_t i = 0; i < Maps().Episodes.size() && locked < 0; ++i)
        if (Maps().Episodes[i]->EpisodeLocked()) locked = static_cast<int>(i);
    ASSERT_GE(locked, 0) << "a fresh profile has a locked episode";
    mv.OnBtnEpisodeClick(locked);
    Wait(0.5f);
    ASSERT_TRUE(mv.imgExam->gameObject()->activeSelf());
    Back();
    Wait(0.5f);
    EXPECT_FALSE(mv.imgExam->gameObject()->activeSelf());
    EXPECT_TRUE(MapShown());
    Back();
    Wait(0.6f);
    EXPECT_FALSE(MapShown());
    EXPECT_TRUE(GarageShown());

    // The garage's own next button leads back to level selection, so the second half starts from a
    // map reached in the normal way.
    CarsView::Instance->OnBtnNextClick();
    Wait(0.5f);
    ASSERT_TRUE(MapShown());
    mv.ShowGameConfig();
    Wait(0.5f);
    ASSERT_TRUE(mv.BoostOpen());
    Back();
    Wait(0.5f);
    EXPECT_TRUE(mv.BoostOpen()) << "the boosts are left by playing, as the back button does";
    EXPECT_TRUE(MapShown());

    mv.LoadGame();
    Frames(2);
    ASSERT_TRUE(mv.Load->activeInHierarchy());
    Back();  // the race is on its way: nothing to go back to
    EXPECT_TRUE(mv.Load->activeInHierarchy());
    EXPECT_TRUE(MapShown());
    EXPECT_FALSE(GarageShown());
    // Waits up to 45 * 20 = 900 frames, or 20 seconds of game time, and leaves as soon as the race
    // hands over control. The ignored press must not have stopped the loading.
    for (int i = 0; i < 45 * 20 && !GameMgr::Instance->gameControll; ++i) Frames(1);
    EXPECT_TRUE(GameMgr::Instance->gameControll) << "the race still loads";
}

}  // namespace
}  // namespace apex::test
