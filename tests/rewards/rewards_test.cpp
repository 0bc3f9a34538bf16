// The rules of the reward panels: the sign-in calendar's claim rule and stored values, the
// wheel's pointer, spins and prize table, the doubling offer, and a shop good the garage cannot
// deliver.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "core/game_env.h"
#include "core/prefs_store.h"
#include "platform/app/console.h"
#include "platform/core/device.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "progression/car_manager.h"
#include "progression/garage_env.h"
#include "rewards/bonus.h"
#include "rewards/garage_hooks.h"
#include "rewards/reward_panel.h"
#include "rewards/shop_view.h"
#include "rewards/sign.h"
#include "support/ui_fixture.h"

namespace apex {
namespace {

// A text that does not parse is reported with the text itself, but the value is still returned and
// the test goes on. EXPECT is needed here, because the ASSERT macros can be used only in functions
// that return void.
DateTime At(const char* text) {
    DateTime t;
    EXPECT_TRUE(DateTime::Parse(text, t)) << text;
    return t;
}

// Each row goes through CanClaim with the last claim first and the present time second. What
// counts is the calendar day and not the time gone by: one minute across midnight allows a claim,
// while almost fourteen hours within 5 March do not. The rows a month and a year later guard
// against comparing the day number, or the day and month, alone.
TEST(SignRule, ANewCalendarDayAllowsTheNextClaim) {
    struct Case {
        const char *last, *now;
        bool claim;
    } cases[] = {
        {"2018-10-16 10:30:05", "2026-01-01 00:00:00", true},   // fresh installation
        {"2026-03-05 10:00:00", "2026-03-05 23:59:59", false},  // same day
        {"2026-03-05 23:59:00", "2026-03-06 00:00:00", true},   // midnight
        {"2026-03-05 10:00:00", "2026-04-05 10:00:00", true},   // a month later, same day number
        {"2026-03-05 10:00:00", "2027-03-05 10:00:00", true},   // a year later, same date
        {"2026-03-05 10:00:00", "2026-03-05 08:00:00", false},  // clock set back within the day
        {"2026-03-31 22:00:00", "2026-04-01 01:00:00", true},   // month end
        {"2026-12-31 23:59:59", "2027-01-01 00:00:00", true},   // year end
    };
    for (const auto& c : cases)
        EXPECT_EQ(SignRule::CanClaim(At(c.last), At(c.now)), c.claim) << c.last << " -> " << c.now;
    // From 5 March 10:00 back to 4 March 09:00 is minus 25 hours, which gives -1. One hour back
    // gives 0, where rounding down would have given -1.
    EXPECT_EQ(SignRule::WholeDays(At("2026-03-05 10:00:00"), At("2026-03-04 09:00:00")), -1);
    EXPECT_EQ(SignRule::WholeDays(At("2026-03-05 10:00:00"), At("2026-03-05 09:00:00")), 0);  // toward zero
}

// Runs the calendar's storage rules on an in-memory store and a clock fixed at 10 July 2026,
// 15:00. No garage or player data is set up, so these tests depend on the stored keys and the
// fixed time.
class StoredSign : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        Log::SetStderr(false);
        Log::ClearRecent();
        Device::SetFakeNow(At("2026-07-10 15:00:00"));
    }
    // The clock, the log switch and the preference store are shared by the whole process, so each
    // is put back; otherwise the next test would run with July 2026 as its present time.
    void TearDown() override {
        Device::ClearFakeNow();
        Log::SetStderr(true);
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
    }
    PlatformPrefs& P() { return PlatformPrefs::Instance(); }
};

// A date that cannot be read must not hand out a claim. LoadLastSign therefore answers with the
// present time and writes it back over the damaged parts, which costs the player that day's claim
// but makes the next load clean of errors.
TEST_F(StoredSign, DamagedDatesCountAsClaimedNowAndAreRepaired) {
    // With no keys stored, the date is made of built-in defaults. The cases below rely on this:
    // they damage one part, and the remaining parts come from 2018-10-16 10:30:05.
    EXPECT_EQ(SignRule::LoadLastSign().ToString(), "2018-10-16 10:30:05");
    EXPECT_FALSE(P().HasKey(Sign::Year));  // defaults are not written

    // Each row gives the key to damage, the value to put there and a fragment of the expected log
    // line. The values cover a number out of range, a text, a fraction and a year of zero.
    struct Case {
        const char* key;
        PrefValue value;
        const char* log;
    } cases[] = {{"Month_STR", 13, "not a date"},
                 {"Day_STR", 31, "not a date"},  // 31 October is fine, 31 February is not
                 {"Second_STR", std::string("five"), "\"Second_STR\" holds five"},
                 {"Minute_STR", 1.5f, "not a whole number"},
                 {"Year_STR", 0, "not a date"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        P().DeleteAll();
        // The default month is October, which has 31 days, so day 31 alone would make a valid
        // date. Storing February first makes the same day impossible.
        if (std::string(c.key) == "Day_STR") P().SetInt(Sign::Month, 2);
        P().Set(c.key, c.value);
        Log::ClearRecent();
        const DateTime t = SignRule::LoadLastSign();
        EXPECT_EQ(t.ToString(), "2026-07-10 15:00:00");
        EXPECT_TRUE(Log::Contains(c.log)) << c.log;
        // The 7 and the 0 are the month and second of the fixed clock. Reading them from the store
        // shows that the repair was written and not merely returned.
        EXPECT_EQ(P().GetInt(Sign::Month), 7);
        EXPECT_EQ(P().GetInt(Sign::Second), 0);
        // The second load reads the repaired parts, which lie on the same day as the clock, so no
        // claim is due.
        EXPECT_FALSE(SignRule::CanClaim(SignRule::LoadLastSign(), Device::Now()));
    }
}

// The stored count is held within 0 to 7 on reading: -2 becomes 0 and 12 becomes 7. A value of the
// wrong type is not converted, so the text "3" reads as 0 and not as 3.
TEST_F(StoredSign, DayCountOutsideTheCalendarIsClamped) {
    struct Case {
        PrefValue stored;
        int read;
    } cases[] = {{0, 0}, {7, 7}, {-2, 0}, {12, 7}, {std::string("3"), 0}};
    for (const auto& c : cases) {
        P().Set(Sign::SIGNNUM, c.stored);
        EXPECT_EQ(SignRule::LoadSignNum(), c.read) << PlatformPrefs::ToText(c.stored);
    }
}

// The notice mark follows whether a claim is due, and the entry button stays until all seven days
// are taken. In the first row no date is stored, so the default from 2018 makes a claim due. In
// the last row nine days have passed, yet a count of 7 rules out another claim.
TEST_F(StoredSign, TheGarageMarksFollowTheCalendar) {
    struct Case {
        int signNum;
        const char* lastClaim;
        bool notice, entry;
    } cases[] = {{0, nullptr, true, true},
                 {3, "2026-07-10 08:00:00", false, true},  // claimed today
                 {3, "2026-07-09 08:00:00", true, true},
                 {7, "2026-07-01 08:00:00", false, false}};  // complete: the sign-in button goes
    for (const auto& c : cases) {
        P().DeleteAll();
        P().SetInt(Sign::SIGNNUM, c.signNum);
        if (c.lastClaim) SignRule::StoreLastSign(At(c.lastClaim));
        SceneManager::Activate(std::make_unique<Scene>("SignTest"));
        GameObject* entry = GameObject::Create("btnSign");
        GameObject* notice = GameObject::Create("Notice", entry);
        auto* sign = GameObject::Create("Sign")->AddComponent<Sign>();
        // The two garage objects are handed over before Init, since the marks that Init sets are
        // read from them below.
        sign->AttachGarage(entry, notice);
        sign->Init();
        sign->Init();  // the menu and the calendar's own start may both ask
        EXPECT_EQ(notice->activeSelf(), c.notice) << c.signNum;
        EXPECT_EQ(entry->activeSelf(), c.entry) << c.signNum;
        EXPECT_EQ(sign->canSign, c.notice) << c.signNum;
        // Drops this row's objects, so that the next row starts with no calendar or marks left
        // from this one.
        GameLoop::Reset();
    }
}

// Walks one claim from opening to closing. ShowSign tells the camera hook to stop following drags,
// the first tap pays day 0 and hides the root, and the hook is then told to follow again.
TEST(SignClaim, ADirectClaimPaysTheDayClosesTheCalendarAndGivesTheCameraBack) {
    Log::SetStderr(false);
    testenv::Env env;
    testenv::Garage garage;
    garage.Start();
    Device::SetFakeNow(At("2026-07-10 15:00:00"));
    std::vector<bool> follows;
    // The hook records each call in order, so the test can check both the first value on opening
    // and the last one after closing. It captures a local vector by reference and must be cleared
    // before this test returns.
    GarageHooks::cameraFollowsDrags = [&](bool f) { follows.push_back(f); };
    SceneManager::Activate(std::make_unique<Scene>("SignTest"));
    GameObject* obj = GameObject::Create("Sign");
    GameObject* root = GameObject::Create("Root", obj);
    auto* sign = obj->AddComponent<Sign>();
    sign->UIRoot.Reset(root);
    sign->btnSign.Reset(GameObject::Create("btnSign", root)->AddComponent<Button>());
    sign->ShowSign();
    EXPECT_EQ(follows, std::vector<bool>{false});
    EXPECT_TRUE(root->activeSelf());
    // The balance is compared with its starting value, so the test does not depend on what a new
    // profile owns. Day 0 pays 5, and two payments would show as 10.
    const int nos = PlayerManager::Instance->Nos();
    sign->btnSign.get()->onClick.Invoke();  // no advert object: no offer, the day is paid at once
    sign->btnSign.get()->onClick.Invoke();  // a second tap the same day pays nothing
    EXPECT_EQ(PlayerManager::Instance->Nos(), nos + 5);
    // One day is counted for the two taps.
    EXPECT_EQ(PrefsStore::GetInt(Sign::SIGNNUM), 1);
    EXPECT_FALSE(root->activeSelf());
    EXPECT_FALSE(sign->canSign);
    EXPECT_EQ(follows.back(), true);
    // Without this the hook would outlive the vector it writes to, and a later test that moves the
    // camera switch would write to a dead local.
    GarageHooks::Clear();
    Device::ClearFakeNow();
    garage.Stop();
    Log::SetStderr(true);
}

// The table is indexed from 0, so index 0 is the first day on the calendar. Kind and amount are
// checked apart, which tells a swapped currency from a wrong sum.
TEST(SignDays, TheOfferKindsAndAmountsFollowTheDayTable) {
    const SignDayReward expect[6] = {{RewardType::Nos, 5},  {RewardType::Coins, 6000}, {RewardType::Diamond, 10},
                                     {RewardType::Nos, 10}, {RewardType::Diamond, 20}, {RewardType::Coins, 24000}};
    for (int d = 0; d < 6; ++d) {
        EXPECT_EQ(Sign::DayReward(d).kind, expect[d].kind) << d;
        EXPECT_EQ(Sign::DayReward(d).amount, expect[d].amount) << d;
    }
    EXPECT_EQ(Sign::DayReward(6).amount, 0);  // the car day is not a currency
}

// Minutes are the whole part of seconds divided by 60, and the rest is the seconds, each padded to
// two digits. For example 298 is 4 times 60 plus 58 and gives 04:58. The rows 60 and 59 sit on
// either side of the change from one minute to none.
TEST(BonusCountdown, MinutesAndSecondsPadded) {
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {{299, "04:59"}, {298, "04:58"}, {60, "01:00"}, {59, "00:59"}, {9, "00:09"}, {1, "00:01"}};
    for (const auto& c : cases) EXPECT_EQ(Bonus::FormatCountdown(c.seconds), c.text);
}

// A wheel of eight prizes on a ring of radius 10 around the pointer at the origin.
class Wheel : public ::testing::Test {
protected:
    // The environment is built before the garage starts, and TearDown undoes the two in reverse.
    // The scene is activated after both, so the wheel is created with the managers already in
    // place.
    void SetUp() override {
        Log::SetStderr(false);
        Log::ClearRecent();
        env = std::make_unique<testenv::Env>();
        garage.Start();
        SceneManager::Activate(std::make_unique<Scene>("WheelTest"));
        GameObject* root = GameObject::Create("Bonus");
        disc = GameObject::Create("Disc", root);
        for (int i = 0; i < Bonus::kPrizeCount; ++i) {
            // Prize i sits at 90 - 45 * i degrees. Prize 0 is therefore at the top, at (0, 10),
            // prize 2 at (10, 0) and prize 4 at (0, -10), and eight steps of 45 degrees close the
            // ring.
            const float a = (90.f - 45.f * static_cast<float>(i)) * 3.14159265f / 180.f;
            GameObject* p = GameObject::Create("Prize" + std::to_string(i), disc);
            p->transform()->SetLocalPosition({10 * std::cos(a), 10 * std::sin(a), 0});
            prizes.push_back(p);
        }
        pointer = GameObject::Create("check", root);
        bonus = root->AddComponent<Bonus>();
        // The images are added in the order the prizes were made, so a position in imgBonus is
        // also the prize number the tests expect.
        for (GameObject* p : prizes) bonus->imgBonus.emplace_back(p->AddComponent<Image>());
        bonus->check.Reset(pointer->AddComponent<Image>());
        bonus->ac = AnimationCurve::Constant(0, 1, 1);
    }
    // The garage is stopped while its environment still exists; only then is the environment
    // destroyed.
    void TearDown() override {
        garage.Stop();
        env.reset();
        Log::SetStderr(true);
    }
    // Held by pointer so that SetUp and TearDown decide when it is built and destroyed, rather
    // than the order of the members.
    std::unique_ptr<testenv::Env> env;
    testenv::Garage garage;
    // Plain pointers into the active scene. The fixture does not delete these objects, and the
    // pointers are of use only while that scene lives.
    GameObject* disc = nullptr;
    GameObject* pointer = nullptr;
    std::vector<GameObject*> prizes;
    Bonus* bonus = nullptr;
};

// Prizes stand 45 degrees apart, so one that is 22.5 degrees from the pointer ties with its
// neighbour. The rows put the pointer on such ties as well as straight on a prize.
TEST_F(Wheel, ThePrizeNearestThePointerWinsAndTiesGoToTheLowerNumber) {
    struct Case {
        float discTurn, pointerTurn;  // clockwise degrees seen from the camera
        int prize;
    } cases[] = {
        {0, 0, 0},                       // prize 0 at the top
        {-90, 0, 2},                     // turned clockwise a quarter: prize 2 comes up
        {-22.5f, 0, 0},                  // exactly between 0 and 1
        {-67.5f, 0, 1},                  // exactly between 1 and 2
        {-180, 0, 4},    {-10, 180, 4},  // a pointer looking down
        {-337.5f, 0, 0},                 // exactly between 7 and 0
    };
    for (const auto& c : cases) {
        // The table's disc value is negated here, so -90 sets z to 90 and carries prize 2 from
        // (10, 0) up to (0, 10). With -337.5, prize 7 ends at 112.5 degrees and prize 0 at 67.5,
        // each 22.5 from the top, and the lower number 0 wins.
        disc->transform()->SetLocalEulerAngles({0, 0, -c.discTurn});
        pointer->transform()->SetLocalEulerAngles({0, 0, c.pointerTurn});
        EXPECT_EQ(bonus->PrizeUnderPointer(), c.prize) << c.discTurn << " " << c.pointerTurn;
    }
}

// Runs whole spins frame by frame and compares the balances before and after with the prize table.
// It ties three things together: the prize recorded, the prize under the pointer when the disc
// rests, and the amount paid.
TEST_F(Wheel, SpinsLastEightToElevenSecondsAndPayThePrizeUnderThePointer) {
    std::set<int> durations;
    // Fixed seeds make the spins repeatable. Sixteen of them are enough for each of the four
    // whole-second durations to turn up, which the last check needs; a change in how random
    // numbers are drawn can alter that.
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        Random::Seed(seed);
        // The balances are read before the spin starts, so the differences below also show that a
        // spin started with false charges no diamonds.
        const int coins = PlayerManager::Instance->Coins(), dia = PlayerManager::Instance->Tickets(),
                  nos = PlayerManager::Instance->Nos();
        bonus->StartBonus(false);
        EXPECT_TRUE(bonus->isStart);
        int frames = 0;
        // The limit is 45 * 13 = 585 frames, or 13 seconds, longer than the longest spin. A disc
        // that does not come to rest then fails the assertion below instead of hanging the run.
        while (bonus->isStart && frames < 45 * 13) {
            GameLoop::Step(1.f / 45.f);
            ++frames;
        }
        ASSERT_FALSE(bonus->isStart) << "seed " << seed;
        EXPECT_GE(bonus->spinSpeed(), 1200);
        EXPECT_LE(bonus->spinSpeed(), 1599);
        // The cast drops the fraction, so a spin of 8.7 seconds would count as 8.
        durations.insert(static_cast<int>(bonus->spinSeconds()));
        // Without a video the prize is paid at once: exactly the table's amount of its kind.
        const int won = bonus->currentBonusId;
        EXPECT_EQ(won, bonus->PrizeUnderPointer());
        const BonusPrize p = Bonus::Prize(won);
        // One kind may grow by the table's amount, and the other two must show a difference of 0.
        // This catches a prize paid in the wrong currency as well as one paid twice.
        EXPECT_EQ(PlayerManager::Instance->Coins() - coins, p.kind == RewardType::Coins ? p.amount : 0);
        EXPECT_EQ(PlayerManager::Instance->Tickets() - dia, p.kind == RewardType::Diamond ? p.amount : 0);
        EXPECT_EQ(PlayerManager::Instance->Nos() - nos, p.kind == RewardType::Nos ? p.amount : 0);
        // A late second pay-out of the same prize pays nothing.
        bonus->GetOneRewardSomething();
        bonus->GetDoubleReward();
        EXPECT_EQ(PlayerManager::Instance->Coins() - coins, p.kind == RewardType::Coins ? p.amount : 0);
    }
    // The set must match exactly: a 7 or a 12 fails it, and so does a duration that did not come
    // up.
    EXPECT_EQ(durations, (std::set<int>{8, 9, 10, 11}));
}

// The table has eight prizes, numbered 0 to 7. A number above it goes through GetAward, which logs
// it and pays prize 0, and a number below it goes to the lookup itself, which falls back to the
// same 1500.
TEST_F(Wheel, APrizeOutsideTheTablePaysPrizeZeroAndSaysSo) {
    const int coins = PlayerManager::Instance->Coins();
    bonus->GetAward(12);
    EXPECT_TRUE(Log::Contains("prize 12 is outside the prize table"));
    EXPECT_EQ(bonus->currentBonusId, 0);
    EXPECT_EQ(PlayerManager::Instance->Coins(), coins + 1500);
    EXPECT_EQ(Bonus::Prize(-1).amount, 1500);
}

TEST_F(Wheel, APaidSpinNeedsTenDiamonds) {
    // GetTickets takes the given amount away. Called with the whole balance it leaves 0, so the 9
    // added next are all the player has.
    PlayerManager::Instance->GetTickets(PlayerManager::Instance->Tickets());
    PlayerManager::Instance->AddTickets(9);
    bonus->OnBtnStartClick();
    EXPECT_FALSE(bonus->isStart);
    EXPECT_EQ(PlayerManager::Instance->Tickets(), 9);
    // The tenth diamond makes the price exactly affordable, and the balance falls to 0 when the
    // spin starts and not when it ends.
    PlayerManager::Instance->AddTickets(1);
    bonus->OnBtnStartClick();
    EXPECT_TRUE(bonus->isStart);
    EXPECT_EQ(PlayerManager::Instance->Tickets(), 0);
    bonus->OnBtnStartClick();  // ignored while it spins
    EXPECT_EQ(PlayerManager::Instance->Tickets(), 0);
}

// The shipped offer template on a live canvas.
class Offer : public testing::UiFixture {
protected:
    // The base fixture comes first because it provides the canvas the panel is opened on. The
    // prefabs are cleared after the asset root changes, so that the template is read from the
    // shipped assets.
    void SetUp() override {
        UiFixture::SetUp();
        Log::SetStderr(false);
        previousRoot = Assets::Root();
        Assets::SetRoot(std::string(APEX_SOURCE_DIR) + "/assets");
        Prefabs::Clear();
        panel = RewardPanel::Open(Prefabs::Get("RewardPanel"), canvasObj);
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        UiFixture::TearDown();
        Prefabs::Clear();
        Assets::SetRoot(previousRoot);
        Log::SetStderr(true);
    }
    // For use while the offer is open. After it closes, panel is a plain pointer to a destroyed
    // object and must not be followed.
    GameObject* Cancel() { return panel->btnCanel.get()->gameObject(); }
    std::string previousRoot;
    RewardPanel* panel = nullptr;
    // Counted by the two callbacks passed to Init: got for the doubled reward, cancelled for the
    // plain amount.
    int got = 0, cancelled = 0;
};

// The template has two icons, one beside each amount, and both must change to the kind given to
// Init. The second amount is twice the first, so 6000 shows 12000.
TEST_F(Offer, ShowsTheAmountAndTwiceItInTheKindsIcon) {
    panel->Init(
        RewardPanelInPanel::SignPanel, RewardType::Diamond, 6000, [this] { ++got; }, [this] { ++cancelled; });
    EXPECT_EQ(panel->txtInitNum.get()->text, "6000");
    EXPECT_EQ(panel->txtDoubleNum.get()->text, "12000");
    ASSERT_EQ(panel->imgs.size(), 2u);
    for (auto& i : panel->imgs) EXPECT_EQ(i.get()->sprite->name, "diamond");
    EXPECT_EQ(panel->gameObject()->transform()->localPosition(), Vector3(1, 1, 1));
}

TEST_F(Offer, CancelAppearsAfterOneAndAHalfSecondsAndPaysOnce) {
    panel->Init(
        RewardPanelInPanel::BounsPanel, RewardType::Coins, 1500, [this] { ++got; }, [this] { ++cancelled; });
    EXPECT_FALSE(Cancel()->activeSelf());
    Frames(28, 0.05f);  // 1.4 s
    EXPECT_FALSE(Cancel()->activeSelf());
    // Four more frames bring the total to 32 * 0.05 = 1.6 seconds, just past the moment the button
    // appears.
    Frames(4, 0.05f);
    EXPECT_TRUE(Cancel()->activeSelf());
    // A Ref reads as null once its object is destroyed, which the plain pointer cannot show. It
    // has to be taken while the panel is still alive.
    Ref<GameObject> obj(panel->gameObject());
    // All three calls come before the next frame, while the panel can still be called. The first
    // one settles the offer, so the second cancel and the late Get must not reach a callback.
    panel->OnBtnCanelClick();
    panel->OnBtnCanelClick();
    panel->OnBtnGetClick();
    Frame();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(obj.get(), nullptr);
}

// The doubled reward depends on a video having been shown, so pressing Get where no advert object
// exists must leave the counter at 0. The listener counts show when Init binds the buttons: once
// for a known context, and not at all for another.
TEST_F(Offer, GetWithoutAVideoPaysNothingAndAnUnknownContextBindsNothing) {
    panel->Init(
        RewardPanelInPanel::OverPanel, RewardType::Coins, 100, [this] { ++got; }, [this] { ++cancelled; });
    std::ostringstream out;
    panel->btnGet.get()->onClick.Invoke();  // no advert object in this scene: the request is dropped
    Frame();
    EXPECT_EQ(got, 0);
    EXPECT_EQ(panel->btnGet.get()->onClick.listenerCount(), 1u);
    panel->Init(
        RewardPanelInPanel::OverPanel, RewardType::Coins, 100, [this] { ++got; }, [this] { ++cancelled; });
    EXPECT_EQ(panel->btnGet.get()->onClick.listenerCount(), 1u);  // a second Init never binds twice

    RewardPanel* other = RewardPanel::Open(Prefabs::Get("RewardPanel"), canvasObj);
    // The value 7 is forced into the enum to stand for a context the panel has no case for. The
    // panel still opens, but its Get button has no listener.
    other->Init(
        static_cast<RewardPanelInPanel>(7), RewardType::Coins, 100, [this] { ++got; }, [this] { ++cancelled; });
    EXPECT_EQ(other->btnGet.get()->onClick.listenerCount(), 0u);
    // Without a template there is nothing to open, and the caller gets null back, so callers have
    // to check the result.
    EXPECT_EQ(RewardPanel::Open(nullptr, canvasObj), nullptr);
}

// Selling a good whose car cannot be delivered would take diamonds for nothing. Init therefore
// refuses it before the card can be pressed: it returns false, logs the car, hides the card and
// binds no listener.
TEST(ShopGoods, AGoodNamingACarTheGarageLacksIsNotOffered) {
    Log::SetStderr(false);
    Log::ClearRecent();
    testenv::Sheets sheets = testenv::Sheets::Small();
    // Adds two level rows for car 3, so the car is known to the sheets and the refusal can come
    // only from the garage. Both edits must be made before the environment is built from these
    // sheets.
    for (int l = 0; l < 2; ++l) sheets.cars["CarInfoConfigs"].push_back(testenv::CarRow(3, l, "S", {1, 90}, 260, 100));
    sheets.goods["GoodsInfoConfigs"][1]["carids"] = {3};
    testenv::Env env(sheets);
    testenv::Garage garage;  // three car templates: car 3 exists in the sheet only
    garage.Start();
    SceneManager::Activate(std::make_unique<Scene>("ShopTest"));
    GameObject* page = GameObject::Create("Page");
    // One parent for each of the four shop pages, all pointing to the same object, since the test
    // does not look at where a card is placed.
    std::vector<Ref<Transform>> parents(4, Ref<Transform>(page->transform()));
    GameObject* card = GameObject::Create("Card");
    auto* good = card->AddComponent<GoodMono>();
    good->btnClick.Reset(card->AddComponent<Button>());
    const int dia = PlayerManager::Instance->Tickets();
    EXPECT_FALSE(good->Init(1, parents));
    EXPECT_TRUE(Log::Contains("names car 3, which the garage does not have"));
    EXPECT_FALSE(card->activeSelf());
    EXPECT_EQ(good->btnClick.get()->onClick.listenerCount(), 0u);
    EXPECT_EQ(PlayerManager::Instance->Tickets(), dia);
    // A good past the sheet makes no card.
    auto* none = GameObject::Create("None")->AddComponent<GoodMono>();
    EXPECT_FALSE(none->Init(99, parents));
    garage.Stop();
    Log::SetStderr(true);
}

// Small sheets: good 0 rebuyable (10 diamonds, 1000 coins), good 1 once only (10 diamonds, 1000
// coins, car 2); three cars.
class Shop : public ::testing::Test {
protected:
    // Starts each test with a shop of four pages and no diamonds. The sheets member already holds
    // its value when this runs, so the environment can be built from it here.
    void SetUp() override {
        Log::SetStderr(false);
        Log::ClearRecent();
        env = std::make_unique<testenv::Env>(sheets);
        garage.Start();
        SceneManager::Activate(std::make_unique<Scene>("ShopTest"));
        GameObject* obj = GameObject::Create("ShopView");
        GameObject* root = GameObject::Create("Root", obj);
        page = GameObject::Create("Page", root);
        shop = obj->AddComponent<ShopView>();
        shop->UIRoot.Reset(root);
        shop->GoodParent.assign(4, Ref<Transform>(page->transform()));
        PlayerManager* pm = PlayerManager::Instance;
        // Spends the whole balance, so the tests can state diamond counts as plain numbers.
        pm->GetTickets(pm->Tickets());
    }
    void TearDown() override {
        garage.Stop();
        env.reset();
        Log::SetStderr(true);
    }
    // The button is attached before Init, which binds the press to it. Init returns true for a
    // good that is already owned too: true means the good is valid, not that it can be bought.
    GoodMono* Card(int id) {
        auto* g = GameObject::Create("Card")->AddComponent<GoodMono>();
        g->btnClick.Reset(g->gameObject()->AddComponent<Button>());
        EXPECT_TRUE(g->Init(id, shop->GoodParent));
        return g;
    }
    testenv::Sheets sheets = testenv::Sheets::Small();
    std::unique_ptr<testenv::Env> env;
    testenv::Garage garage;
    GameObject* page = nullptr;
    ShopView* shop = nullptr;
};

// Follows the diamonds through both kinds of good: 25 less two purchases of 10 leaves 5, and a
// third is refused with no coins granted. Adding 15 makes 20, and two requests for the once-only
// good take 10, not 20.
TEST_F(Shop, ARebuyableGoodChargesItsPriceEveryTimeAndAOnceOnlyGoodOnce) {
    PlayerManager* pm = PlayerManager::Instance;
    pm->AddTickets(25);
    const int coins = pm->Coins();
    GoodMono* again = Card(0);
    again->Request();
    again->Request();
    EXPECT_EQ(pm->Tickets(), 5);
    EXPECT_EQ(pm->Coins(), coins + 2000);
    again->Request();  // 5 left: refused, nothing granted
    EXPECT_EQ(pm->Tickets(), 5);
    EXPECT_EQ(pm->Coins(), coins + 2000);
    // A rebuyable card stays in the shop after its purchases and even after a refusal.
    EXPECT_TRUE(again->gameObject()->activeSelf());

    pm->AddTickets(15);
    GoodMono* once = Card(1);
    once->Request();
    once->Request();
    EXPECT_EQ(pm->Tickets(), 10);
    EXPECT_TRUE(pm->CheckForHave(1));
    EXPECT_FALSE(once->gameObject()->activeSelf());
    // Good 1 names car 2, and paying for the good unlocks it without a further step.
    EXPECT_FALSE(CarManager::Instance->cars[2].Locked());
    // Built again (the next garage load), the owned good is hidden and takes no press.
    GoodMono* rebuilt = Card(1);
    EXPECT_FALSE(rebuilt->gameObject()->activeSelf());
    EXPECT_EQ(rebuilt->btnClick.get()->onClick.listenerCount(), 0u);
}

// An empty list leaves the cars as they start, with car 0 open and the other two locked. A list
// opens the cars it names, and the single entry -1 opens all three.
TEST_F(Shop, CarIdsUnlockTheCarsTheyName) {
    struct Case {
        std::vector<int> carids;
        std::vector<bool> locked;  // cars 0, 1, 2 afterwards
    } cases[] = {{{}, {false, true, true}},
                 {{2}, {false, true, false}},
                 {{1, 2}, {false, false, false}},
                 {{-1}, {false, false, false}}};
    // The goods are part of the environment, so each row needs a new one. The garage is stopped
    // and the old environment dropped before the next is built, in the same order as TearDown.
    for (const auto& c : cases) {
        garage.Stop();
        env.reset();
        testenv::Sheets s = testenv::Sheets::Small();
        s.goods["GoodsInfoConfigs"][0]["carids"] = c.carids;
        env = std::make_unique<testenv::Env>(s);
        garage.Start();
        // The shop and page made by SetUp belong to the scene replaced here, so the row builds its
        // own view and leaves those members alone.
        SceneManager::Activate(std::make_unique<Scene>("ShopTest"));
        GameObject* obj = GameObject::Create("ShopView");
        auto* view = obj->AddComponent<ShopView>();
        view->UIRoot.Reset(GameObject::Create("Root", obj));
        view->GoodParent.assign(4, Ref<Transform>(obj->transform()));
        auto* g = GameObject::Create("Card")->AddComponent<GoodMono>();
        ASSERT_TRUE(g->Init(0, view->GoodParent));
        // Grants the contents directly instead of going through Request, so the row does not
        // depend on having diamonds.
        g->GetSomething();
        for (int car = 0; car < 3; ++car)
            EXPECT_EQ(CarManager::Instance->cars[car].Locked(), c.locked[car])
                << "car " << car << " of " << c.carids.size();
    }
}

}  // namespace
}  // namespace apex
