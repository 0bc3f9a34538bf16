// The garage's upgrade and paint panels.
#include "screens/garage_fixture.h"
#include "screens/menu/cars_view.h"
#include "screens/menu/menu_common.h"

namespace apex::test {
namespace {

// Adds the steps these tests share: Open puts a car on show, and the static helpers read expected
// colours and texts from the live scene, so no colour value is written into a test.
class Workshop : public GarageScene {
protected:
    // `car` is used as an index without a check, so it must exist in `cars`. The stored pointer
    // refers to that element itself; after a Restart the tests index `cars` again instead of
    // reusing it.
    void Open(int car = 0) {
        Enter(BackPanel::Cars);
        Wait(0.6f);
        Cars().currentCar = &Cars().cars[car];
        CarsView::Instance->ShowCar(car, Cars().currentCar);
        Frames(1);
    }
    static std::string G(const std::string& rel) { return std::string(kGarage) + "/" + rel; }
    // Reads the material of the model on show, not the car's own `color`, so a test can tell a
    // preview from a colour that was kept.
    static Color Painted() { return CarsView::Instance->playShare->bodyMaterial->GetColor("_DiffuseColor"); }
    static Color Swatch(int i) {
        return SceneManager::FindPath(G("imgColor/btnColor" + std::to_string(i)))->GetComponent<Image>()->color;
    }
    static std::string Upgraded(int a, int b) {
        return TextFormat::Format(Tag(TextTag::MessageTwoParameter_Succeed_in_upgrading_to_level), {a, b});
    }
};

// The speed level is set straight on the car, so the panel has to be refreshed by hand before its
// texts are read. The brake row must still show its own next value and price.
TEST_F(Workshop, TheTopLevelShowsMaxOnlyInItsRow) {
    Open(0);
    Car& car = *Cars().currentCar;
    car.SetSpeedLevel(car.level);
    CarsView::Instance->UpdateBasicsCarInfo(&car);
    EXPECT_EQ(TextOf(G("imgUp/RowSpeed/txtNextSpeed")), "Max");
    EXPECT_EQ(TextOf(G("imgUp/RowSpeed/btnUpSpeed/txtSpeedUpCoins")), "Max");
    EXPECT_EQ(TextOf(G("imgUp/RowBrake/txtNextBrake")), menu::FormatFloat(car.NextBrake()));
    EXPECT_EQ(TextOf(G("imgUp/RowBrake/btnUpBrake/txtBrakeUpCoins")), std::to_string(car.NextBrakePrice()));
    // The speed row shows the value times 1.5, so a CurrentMaxSpeed of 100 reads as 150.
    EXPECT_EQ(TextOf(G("imgUp/RowSpeed/txtCurrentSpeed")), menu::FormatFloat(car.CurrentMaxSpeed() * 1.5f));
    // Pressing at the top level refuses and spends nothing.
    const int coins = Player().Coins();
    CarsView::Instance->OnUpClick(0);
    EXPECT_TRUE(Toasted(Tag(TextTag::Highest_Level)));
    EXPECT_EQ(Player().Coins(), coins);
}

// `from` is the level before the press; `first` and `second` are the numbers in the message. With
// coins, level 2 gives 3 and 4. With diamonds, level 5 gives 5 and 6 for speed and brake, but 6
// and 7 for nitro and acceleration.
TEST_F(Workshop, TheUpgradeMessageNumbersFollowTheCurrency) {
    struct Case {
        int car, kind, from;
        bool diamonds;
        int first, second;
    } cases[] = {
        {0, 0, 2, false, 3, 4},  // speed with coins
        {7, 0, 5, true, 5, 6},   // speed with diamonds: one lower
        {7, 1, 5, true, 5, 6},   // brake with diamonds: one lower
        {0, 3, 2, false, 3, 4},  // acceleration with coins
        {7, 3, 5, true, 6, 7},   // acceleration with diamonds: as with coins
        {7, 2, 5, true, 6, 7},   // nitro with diamonds
    };
    Open(0);
    for (const Case& c : cases) {
        Car& car = Cars().cars[c.car];
        // A locked car refuses upgrades, which would hide the message under test.
        car.SetLocked(false);
        Cars().currentCar = &car;
        CarsView::Instance->ShowCar(c.car, &car);
        // Indexed by `kind`, as is `coinsStep` below, so both must keep the order OnUpClick
        // expects: speed, brake, fuel, acceleration.
        void (Car::*set[4])(int32_t) = {&Car::SetSpeedLevel, &Car::SetBrakeLevel, &Car::SetFuelLevel,
                                        &Car::SetAccLevel};
        (car.*set[c.kind])(c.from);
        // True means the next step costs coins. Read after the setter, because the currency
        // belongs to the level just set.
        const bool coinsStep[4] = {car.NextSpeedCoinOrDiamond(), car.NextBrakeCoinsOrDiamond(),
                                   car.NextFuelCoinsOrDiamond(), car.NextAccCoinsOrPrice()};
        // Stops the test if the car data no longer gives this row the currency it is meant to
        // cover.
        ASSERT_EQ(!coinsStep[c.kind], c.diamonds) << "car " << c.car << " kind " << c.kind;
        // Both balances are filled before they are recorded, so a shortage cannot cause a refusal
        // and any drop comes from the press.
        Player().AddCoins(100000);
        Player().AddTickets(1000);
        const int coins = Player().Coins(), tickets = Player().Tickets();
        CarsView::Instance->OnUpClick(c.kind);
        EXPECT_TRUE(Toasted(Upgraded(c.first, c.second))) << "car " << c.car << " kind " << c.kind;
        EXPECT_EQ(c.diamonds ? Player().Tickets() < tickets : Player().Coins() < coins, true);
        EXPECT_TRUE(Played("upgrade"));
    }
}

TEST_F(Workshop, ShortMoneyAndLockedCarsBuyNothing) {
    Open(0);
    Car& car = *Cars().currentCar;
    // GetCoins takes the given amount away, so passing the whole balance leaves zero.
    Player().GetCoins(Player().Coins());
    CarsView::Instance->OnUpClick(0);
    EXPECT_EQ(car.SpeedLevel(), 0);
    EXPECT_TRUE(Asked(Tag(TextTag::Coin)));
    EXPECT_TRUE(Played("wrong"));
    Tap("MessageUI/MessageWindow/tanchang/btnCanel");
    Cars().currentCar = &Cars().cars[1];
    CarsView::Instance->ShowCar(1, Cars().currentCar);
    // With plenty of coins, only the lock can explain the refusal that follows.
    Player().AddCoins(100000);
    CarsView::Instance->OnUpClick(0);
    EXPECT_TRUE(Toasted(Tag(TextTag::Locked)));
    EXPECT_EQ(Cars().cars[1].SpeedLevel(), 0);
    CarsView::Instance->OnBtnShowUpClick();  // the panel refuses to open too
    EXPECT_FALSE(Shown(G("imgUp")));
}

TEST_F(Workshop, TheUpgradeButtonTogglesThePanel) {
    Open(0);
    Tap(G("imgBottom/btnUp"));
    Wait(0.7f);
    EXPECT_TRUE(Shown(G("imgUp")));
    EXPECT_FALSE(Shown(G("btnNext")));
    EXPECT_FALSE(Shown(G("btnNextCar")));
    EXPECT_TRUE(CarsView::Instance->cameraRotate->setTarget);
    EXPECT_FALSE(Shown(G("imgBottom/btnUp/UpGradePoint")));
    Tap(G("imgBottom/btnUp"));
    Wait(0.7f);
    EXPECT_FALSE(Shown(G("imgUp")));
    EXPECT_TRUE(Shown(G("btnNext")));
    EXPECT_TRUE(Shown(G("btnNextCar")));
    EXPECT_FALSE(CarsView::Instance->cameraRotate->setTarget);
}

// Going straight from one panel to the other leaves the bottom bar, START and the arrows away,
// whichever panel was open first; closing the second brings them back.
TEST_F(Workshop, SwitchingBetweenTheUpgradeAndPaintPanelsKeepsTheBarAway) {
    Open(0);
    // The bar's resting height, against which both rounds are measured.
    const float home = CarsView::Instance->imgBottomPos.y;
    auto barY = [] { return SceneManager::FindPath(G("imgBottom"))->transform()->localPosition().y; };
    // Both rounds share one scene, so each must end with its panels closed for the next to start
    // from rest.
    for (const bool upFirst : {true, false}) {
        const std::string first = upFirst ? "imgBottom/btnUp" : "imgBottom/btnColor";
        const std::string second = upFirst ? "imgBottom/btnColor" : "imgBottom/btnUp";
        const std::string panel = upFirst ? "imgColor" : "imgUp", other = upFirst ? "imgUp" : "imgColor";
        Tap(G(first));
        Wait(0.7f);
        Tap(G(second));
        Wait(1.f);
        EXPECT_TRUE(Shown(G(panel))) << second;
        EXPECT_FALSE(Shown(G(other))) << second;
        // The bar must sit one kSlide below home; a second slide added by the switch would put it
        // at home - 2 * kSlide.
        EXPECT_NEAR(barY(), home - CarsView::kSlide, 1.f) << "after " << first << " then " << second;
        EXPECT_FALSE(Shown(G("btnNext"))) << second;
        EXPECT_FALSE(Shown(G("btnNextCar"))) << second;
        Tap(G(second));
        Wait(1.f);
        EXPECT_NEAR(barY(), home, 1.f) << "closing " << second;
        EXPECT_TRUE(Shown(G("btnNext"))) << second;
    }
}

TEST_F(Workshop, AnOwnedSwatchIsKeptAcrossARestart) {
    Open(0);
    Cars().currentCar->UnColorLocked(3);
    Tap(G("imgBottom/btnColor"));
    Wait(0.4f);
    ASSERT_TRUE(Shown(G("imgColor")));
    EXPECT_TRUE(Shown(G("imgColor/btnColor3/Owned")));
    EXPECT_FALSE(Shown(G("imgColor/btnColor4/Owned")));
    Tap(G("imgColor/btnColor3"));
    // An owned swatch picked first needs no Apply, and closing the panel keeps it.
    EXPECT_FALSE(Shown(G("imgColor/btnApplyColor")));
    Tap(G("imgBottom/btnColor"));
    Wait(0.4f);
    EXPECT_EQ(Painted(), Swatch(3));
    // Starting again shows that the colour was stored and not just held in memory.
    Restart(BackPanel::Cars);
    Wait(0.6f);
    EXPECT_EQ(Cars().cars[0].color, Swatch(3));
    EXPECT_EQ(Painted(), Swatch(3));
}

TEST_F(Workshop, ALockedSwatchOnlyPreviewsUntilBought) {
    Open(0);
    const Color own = Cars().currentCar->color;
    Tap(G("imgBottom/btnColor"));
    Wait(0.4f);
    Tap(G("imgColor/btnColor5"));
    EXPECT_EQ(Painted(), Swatch(5));
    EXPECT_TRUE(Shown(G("imgColor/btnApplyColor")));
    Tap(G("imgBottom/btnColor"));  // close: the preview goes
    EXPECT_EQ(Painted(), own);
    EXPECT_EQ(Cars().currentCar->color, own);
    // Opening again checks that the dropped preview left no Apply button behind.
    Tap(G("imgBottom/btnColor"));
    Wait(0.4f);
    EXPECT_FALSE(Shown(G("imgColor/btnApplyColor")));
}

// Picking locked swatch 6 first keeps Apply on show when owned swatch 2 follows. Pressing it takes
// 1000 coins and paints swatch 2, while 6 stays locked.
TEST_F(Workshop, ApplyAfterALockedThenAnOwnedSwatchChargesForTheOwnedOne) {
    Open(0);
    Cars().currentCar->UnColorLocked(2);
    Player().AddCoins(5000);
    const int coins = Player().Coins();
    Tap(G("imgBottom/btnColor"));
    Wait(0.4f);
    Tap(G("imgColor/btnColor6"));
    Tap(G("imgColor/btnColor2"));
    EXPECT_TRUE(Shown(G("imgColor/btnApplyColor")));
    Tap(G("imgColor/btnApplyColor"));
    EXPECT_EQ(Player().Coins(), coins - 1000);
    EXPECT_EQ(Cars().currentCar->color, Swatch(2));
    EXPECT_TRUE(Cars().currentCar->colorLockeds[6]);
    EXPECT_TRUE(Played("paint"));
    EXPECT_TRUE(Toasted(Tag(TextTag::Success)));
    EXPECT_FALSE(Shown(G("imgColor")));
}

TEST_F(Workshop, BuyingALockedSwatchUnlocksItAndWith999CoinsNothingHappens) {
    Open(0);
    // Emptying the balance first makes it exactly 999, one short of the price of 1000; the single
    // coin added later reaches it and leaves zero after buying.
    Player().GetCoins(Player().Coins());
    Player().AddCoins(999);
    Tap(G("imgBottom/btnColor"));
    Wait(0.4f);
    Tap(G("imgColor/btnColor7"));
    Tap(G("imgColor/btnApplyColor"));
    EXPECT_EQ(Player().Coins(), 999);
    EXPECT_TRUE(Cars().currentCar->colorLockeds[7]);
    EXPECT_TRUE(Toasted(Tag(TextTag::NOT_Enough_Coins)));
    EXPECT_TRUE(ShopOn(0));
    ShopView::Instance->OnBtnCloseClick();
    Player().AddCoins(1);
    Tap(G("imgBottom/btnColor"));
    Wait(0.4f);
    Tap(G("imgColor/btnColor7"));
    Tap(G("imgColor/btnApplyColor"));
    EXPECT_EQ(Player().Coins(), 0);
    EXPECT_FALSE(Cars().currentCar->colorLockeds[7]);
    EXPECT_EQ(Cars().currentCar->color, Swatch(7));
}

// Swatch 1 is owned and becomes the car's colour, then locked swatch 8 is previewed over it, so
// the reset has both a kept colour and a preview to undo.
TEST_F(Workshop, ResetRestoresAndStoresTheFactoryColour) {
    Open(0);
    Cars().currentCar->UnColorLocked(1);
    Tap(G("imgBottom/btnColor"));
    Wait(0.4f);
    Tap(G("imgColor/btnColor1"));
    Tap(G("imgColor/btnColor8"));
    ASSERT_TRUE(Shown(G("imgColor/btnApplyColor")));
    Tap(G("imgColor/btnColorInit"));
    const Color factory = Cars().currentCar->initColor;
    EXPECT_EQ(Cars().currentCar->color, factory);
    EXPECT_EQ(Painted(), factory);
    EXPECT_FALSE(Shown(G("imgColor/btnApplyColor")));
    Restart(BackPanel::Cars);
    EXPECT_EQ(Cars().cars[0].color, factory);
}

// Back closes just the paint panel here: the garage stays on show and the car returns to its own
// colour.
TEST_F(Workshop, BackWithThePaintPanelOpenDropsThePreview) {
    Open(0);
    const Color own = Cars().currentCar->color;
    Tap(G("imgBottom/btnColor"));
    Wait(0.4f);
    Tap(G("imgColor/btnColor9"));
    Tap(G("btnBack"));
    EXPECT_FALSE(Shown(G("imgColor")));
    EXPECT_TRUE(Shown(kGarage));
    EXPECT_EQ(Painted(), own);
}

}  // namespace
}  // namespace apex::test
