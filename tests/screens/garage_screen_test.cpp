// The garage screen: browsing, buying, the back action, the idle tour, free coins, sign-in.
#include "platform/input/input.h"
#include "rewards/sign.h"
#include "screens/garage_fixture.h"
#include "screens/menu/cars_view.h"
#include "screens/menu/map_view.h"
#include "screens/menu/menu_view.h"

namespace apex::test {
namespace {

// Plays the garage screen through its own buttons and checks what the player then sees, hears and
// owns. Open has to run before ShowCar, because ShowCar works on the CarsView instance and the car
// list of the entered scene. ShowCar puts a chosen car on the stage without browsing, and G places
// a relative path under the garage root for Tap, Shown and TextOf. Purchases change the player's
// coins and the cars' locks for the rest of a test, so balances are compared with values read
// earlier in the same test.
class Garage : public GarageScene {
protected:
    // Straight into the garage screen, as after a race start.
    void Open() {
        Enter(BackPanel::Cars);
        Wait(0.6f);
        ASSERT_TRUE(Shown(kGarage));
    }
    void ShowCar(int id) {
        // The id doubles as the index into the list, and the browsing test relies on the same
        // match when it expects the last car's id to be n - 1. The current car is set first
        // because the view is handed that pointer.
        Cars().currentCar = &Cars().cars[id];
        CarsView::Instance->ShowCar(id, Cars().currentCar);
        Frames(1);
    }
    static std::string G(const std::string& rel) { return std::string(kGarage) + "/" + rel; }
};

TEST_F(Garage, BrowsingWrapsAtBothEnds) {
    Open();
    const int n = static_cast<int>(Cars().cars.size());
    // From the last car one press forward crosses the end and one press back crosses the start: n
    // - 1, then 0, then n - 1 again.
    ShowCar(n - 1);
    Tap(G("btnNextCar"));
    EXPECT_EQ(Cars().currentCar->id, 0);
    EXPECT_TRUE(Played("car"));
    Tap(G("btnPreCar"));
    EXPECT_EQ(Cars().currentCar->id, n - 1);
    EXPECT_EQ(TextOf(G("CarnameAndrate/txtCarName")), Cars().cars[n - 1].carname);
}

TEST_F(Garage, ALockedCarShowsTheLockAndRefusesTheRace) {
    Open();
    ShowCar(1);
    ASSERT_TRUE(Cars().cars[1].Locked());
    EXPECT_TRUE(Shown(G("objLock")));
    EXPECT_FALSE(Shown(G("btnNext")));
    EXPECT_EQ(TextOf(G("objLock/txtCarCoin")), std::to_string(Cars().cars[1].price));
    // Reachable anyway once the idle tour has shown the button again.
    CarsView::Instance->ExitCameraWander();
    Tap(G("btnNext"));
    // The press itself has to check the lock, since a visible button no longer proves that the car
    // is owned. A refusal has three parts: the message, the sound and staying in the garage.
    EXPECT_TRUE(Toasted(Tag(TextTag::Message_Pls_unlock_the_car_firstly)));
    EXPECT_TRUE(Played("wrong"));
    EXPECT_TRUE(Shown(kGarage));
}

TEST_F(Garage, BuyingWithEnoughCoinsUnlocksForGoodShortCoinsChangeNothing) {
    Open();
    ShowCar(1);  // class C, priced in coins
    const int price = Cars().cars[1].price;
    // Short: the shortage is told and nothing is spent.
    const int before = Player().Coins();
    // The shortage half means something only while the starting balance is below the price.
    ASSERT_LT(before, price);
    Tap(G("objLock/btnBuyCar"));
    EXPECT_EQ(Player().Coins(), before);
    EXPECT_TRUE(Cars().cars[1].Locked());
    EXPECT_TRUE(Played("wrong"));
    EXPECT_TRUE(Asked("Coins"));
    // Its confirm opens the shop on the coins page in the garage's place.
    Tap("MessageUI/MessageWindow/tanchang/btnBuy");
    EXPECT_TRUE(ShopOn(2));
    EXPECT_FALSE(Shown(kGarage));
    // Closing the shop has to bring the garage back. The car is then shown again, so the second
    // purchase does not depend on which car the garage returns with.
    ShopView::Instance->OnBtnCloseClick();
    ASSERT_TRUE(Shown(kGarage));
    ShowCar(1);
    // Enough.
    Player().AddCoins(price);
    Tap(G("objLock/btnBuyCar"));
    // The balance was before + price, so ending at exactly before proves that the price was
    // charged once and in full.
    EXPECT_EQ(Player().Coins(), before);
    EXPECT_FALSE(Cars().cars[1].Locked());
    EXPECT_FALSE(Shown(G("objLock")));
    EXPECT_TRUE(Shown(G("btnNext")));
    EXPECT_EQ(TextOf("Canvas/CarsView/Root/top/Coins/txtPlayerCoins"), std::to_string(before));
    EXPECT_TRUE(Played("unlock"));
    // The unlock and the spent coins must still hold after a restart; checking only the running
    // screen would miss a purchase that was never stored.
    Restart(BackPanel::Cars);
    EXPECT_FALSE(Cars().cars[1].Locked());
    EXPECT_EQ(Player().Coins(), before);
}

TEST_F(Garage, TheRatePromptShowsForTheFirstCarAboveClassCOnly) {
    Open();
    // Counts the direct children of the root that carry a RatePanel, so a second prompt raises the
    // number instead of hiding behind the first.
    auto prompts = [] {
        int n = 0;
        for (auto& c : SceneManager::FindPath("Canvas/CarsView/Root")->children())
            if (c->GetComponent<RatePanel>()) ++n;
        return n;
    };
    // Both currencies are filled up so that no purchase below stops for want of money and leaves
    // the prompt count unchanged for the wrong reason.
    Player().AddCoins(200000);
    Player().AddTickets(1000);
    struct Case {
        int car;
        int prompts;
    } cases[] = {{1, 0}, {2, 1}, {4, 1}};  // C, then B (the first above C), then S
    // The cases build on each other and their order matters. Car 1 adds no prompt, car 2 adds one,
    // and car 4 still gives 1 because the first prompt stays and no second one joins it.
    for (const Case& c : cases) {
        ShowCar(c.car);
        Tap(G("objLock/btnBuyCar"));
        Frames(1);
        EXPECT_EQ(prompts(), c.prompts) << "car " << c.car;
    }
    EXPECT_TRUE(Player().Frist_unlocked_level_c());
}

TEST_F(Garage, BackClosesTheInnermostLayerFirst) {
    Open();
    // The idle tour further down starts only on an unlocked car, so the stage must not hold a
    // locked one.
    ShowCar(0);
    // Upgrade panel open: back closes only the panel.
    Tap(G("imgBottom/btnUp"));
    Wait(0.7f);
    EXPECT_TRUE(Shown(G("imgUp")));
    Tap(G("btnBack"));
    Wait(0.7f);
    EXPECT_FALSE(Shown(G("imgUp")));
    EXPECT_TRUE(Shown(kGarage));
    EXPECT_FALSE(CarsView::Instance->cameraRotate->setTarget);
    // Idle tour running: back only ends it.
    Wait(8.2f);
    // 8.2 s lies just past the eight seconds of idling the tour waits for. Without this check the
    // next back press could leave the garage and the test would be looking at the wrong layer.
    ASSERT_TRUE(CarsView::Instance->dragCamera->CanWander());
    EXPECT_FALSE(Shown(G("imgBottom")));
    Tap(G("btnBack"));
    Wait(0.5f);
    EXPECT_FALSE(CarsView::Instance->dragCamera->CanWander());
    EXPECT_TRUE(Shown(kGarage));
    EXPECT_TRUE(Shown(G("imgBottom")));
    // The two cameras take turns, so ending the tour has to bring one back and switch the other
    // off.
    EXPECT_TRUE(Shown("Main Camera"));
    EXPECT_FALSE(Shown("TourCamera"));
    // Nothing open: back to the main menu.
    Tap(G("btnBack"));
    EXPECT_FALSE(Shown(kGarage));
    EXPECT_TRUE(Shown(kMenu));
}

TEST_F(Garage, AFingerDragOnTheStageTurnsTheCamera) {
    Open();
    ShowCar(0);
    CameraRotate* cr = CarsView::Instance->cameraRotate.get();
    // The drag is measured from wherever the camera stands now, not from a fixed angle.
    const float yaw = cr->xDeg;
    // Over the car, clear of every button.
    const Vector2 at{640, 330}, to{840, 330};
    Input::SetTouches({{0, at, {0, 0}, TouchPhase::Began}});
    Frames(1);
    EXPECT_TRUE(cr->drag);
    // The second element is the position and the third the movement since the last frame; the
    // whole 200 px arrive in this one frame.
    Input::SetTouches({{0, to, to - at, TouchPhase::Moved}});
    Frames(1);
    Input::SetTouches({{0, to, {0, 0}, TouchPhase::Ended}});
    Frames(1);
    // An empty list follows the Ended frame, so the finger is not reported as ending a second
    // time.
    Input::SetTouches({});
    Frames(1);
    EXPECT_FALSE(cr->drag);
    EXPECT_NEAR(cr->xDeg, yaw + 80, 0.5f);                  // 200 px at 200 × 0.002 degrees per pixel
    EXPECT_LT(CarsView::Instance->dragCamera->time, 0.1f);  // the idle count starts over
}

TEST_F(Garage, TheIdleTourWaitsEightSecondsAndOnlyOnAnUnlockedCar) {
    Open();
    ShowCar(1);  // locked
    // Nine seconds would be enough on an unlocked car, so it is the lock that holds the tour back
    // here.
    Wait(9);
    EXPECT_FALSE(CarsView::Instance->dragCamera->CanWander());
    ShowCar(0);
    // The count starts afresh with the new car: if the nine seconds before still counted, the tour
    // would already run. 7.5 s is too early, and one second more makes 8.5 s.
    Wait(7.5f);
    EXPECT_FALSE(CarsView::Instance->dragCamera->CanWander());
    Wait(1);
    EXPECT_TRUE(CarsView::Instance->dragCamera->CanWander());
}

TEST_F(Garage, TheSignInOpensByItselfOnlyAfterTheFirstVisit) {
    Open();
    Sign* sign = MenuView::Instance->sign.get();
    ASSERT_NE(sign, nullptr);
    ASSERT_TRUE(sign->canSign);  // a fresh installation has its first gift due
    EXPECT_FALSE(sign->IsShown());
    // The first visit leaves a 2 under this key. Reading it this way needs the key to exist and to
    // hold an int32_t.
    EXPECT_EQ(std::get<int32_t>(*PlatformPrefs::Instance().Get("isfristfrist")), 2);
    // Hiding and showing the panel makes a second visit without reloading the scene. The gift was
    // due the first time too, so only the visit count explains the difference.
    CarsView::Instance->HidePanel();
    CarsView::Instance->ShowPanel();
    EXPECT_TRUE(sign->IsShown());
    sign->OnBtnCloseClick();
    // With no gift due, a later visit must leave the window shut.
    sign->canSign = false;
    CarsView::Instance->ShowPanel();
    EXPECT_FALSE(sign->IsShown());
}

TEST_F(Garage, FreeCoinsWithoutAVideoCountDownAndGiveNothing) {
    Open();
    const int coins = Player().Coins();
    Tap(G("btnGetFree"));
    EXPECT_TRUE(Shown(G("Loading")));
    EXPECT_EQ(TextOf(G("Loading/TimeCounter")), "4");
    std::vector<std::string> seen{"4"};
    // The limit of 270 frames makes a countdown that never closes fail at the checks below instead
    // of hanging the test.
    for (int i = 0; i < 6 * 45; ++i) {
        Frames(1);
        if (!Shown(G("Loading"))) break;
        const std::string t = TextOf(G("Loading/TimeCounter"));
        // Only changes are recorded, so a number shown for many frames appears once, while a
        // skipped or repeated number spoils the sequence.
        if (t != seen.back()) seen.push_back(t);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"4", "3", "2", "1", "0"}));
    EXPECT_FALSE(Shown(G("Loading")));
    EXPECT_EQ(Player().Coins(), coins);
}

TEST_F(Garage, TheRaceButtonLeadsToTheLevelSelectionAndBackReturns) {
    Open();
    ShowCar(0);
    Tap(G("btnNext"));
    EXPECT_FALSE(Shown(kGarage));
    EXPECT_TRUE(Shown(kMap));
    // The car stage stands outside the canvas, so it has to be hidden and brought back along with
    // the panel.
    EXPECT_FALSE(Shown("Showroom/CarStage"));
    Tap(std::string(kMap) + "/btnBack");
    EXPECT_TRUE(Shown(kGarage));
    EXPECT_TRUE(Shown("Showroom/CarStage"));
}

}  // namespace
}  // namespace apex::test
