/*
 * Checks the car roster against a preferences store: which car becomes current, how upgrades,
 * ownership and paint are written, and what the next start reads back. The tests build an Env
 * first, then swap the store or seed keys where they need to, and start the managers last, because
 * stored values are picked up at start. Checks go through the Car objects and the raw keys alike,
 * so the key names are pinned as well. Restart() destroys the managers, so a Car reference taken
 * before it must not be used afterwards.
 */
#include <gtest/gtest.h>

#include "core/prefs_store.h"
#include "platform/prefs/sqlite_prefs.h"
#include "progression/garage_env.h"

namespace apex {
namespace {
using test::Env;
using test::Garage;

// Looks the instance up on every call, so it follows a store swapped in by SetInstance during a
// test.
PlatformPrefs& Prefs() { return PlatformPrefs::Instance(); }

TEST(CarManager, FreshInstallation) {
    Env env;
    auto counting = std::make_unique<test::CountingPrefs>();
    // Ownership moves to PlatformPrefs on the next line; this raw pointer stays usable only while
    // that instance is installed.
    auto* store = counting.get();
    PlatformPrefs::SetInstance(std::move(counting));
    Garage g;
    g.Start();
    auto& cars = g.cars->cars;
    ASSERT_EQ(cars.size(), 3u);
    EXPECT_FALSE(cars[0].Locked());
    // The key holds the locked flag, not an owned flag: "false" means the car is owned, and a
    // missing key reads as locked.
    EXPECT_EQ(Prefs().GetString("C.active0"), "false");
    EXPECT_EQ(store->saves, 1);  // the first car's ownership is flushed
    EXPECT_TRUE(cars[1].Locked());
    EXPECT_TRUE(cars[2].Locked());
    EXPECT_FALSE(Prefs().HasKey("C.active1"));
    EXPECT_EQ(g.cars->currentCar, &cars[0]);
    EXPECT_EQ(cars[1].carname, "Falcon");
    EXPECT_EQ(cars[1].carRate, CarLevel::B);
    EXPECT_EQ(cars[0].level, 3);
    EXPECT_EQ(cars[1].level, 2);
    EXPECT_TRUE(cars[1].coinsOrDia);
    EXPECT_EQ(cars[1].price, 5000);
    EXPECT_FALSE(cars[2].coinsOrDia);
    for (auto& c : cars) {
        EXPECT_EQ(c.SpeedLevel() + c.AccLevel() + c.BrakeLevel() + c.FuelLevel(), 0);
        EXPECT_FALSE(c.isfrist);  // recorded now, seen from the next start on
        for (bool locked : c.colorLockeds) EXPECT_TRUE(locked);
    }
    // The template colour is the paint; white without a body material.
    EXPECT_EQ(cars[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(cars[1].initColor, Color(0, 1, 0, 1));
    EXPECT_EQ(cars[2].color, Color::white());
    EXPECT_EQ(g.cars->currentColor, Color(1, 0, 0, 1));
    // The black default differs from the expected green, so a key that was not written fails here
    // instead of passing by chance.
    EXPECT_EQ(PrefsStore::GetColor("STR_INIT_COLOR1", Color::black()), Color(0, 1, 0, 1));
    EXPECT_FALSE(Prefs().HasKey("STR_COLOR1STR_COLOR_R"));
    g.Restart();
    EXPECT_TRUE(g.cars->cars[1].isfrist);
    EXPECT_EQ(store->saves, 1);  // the first car is already owned
}

TEST(CarManager, CurrentCarIsTheOwnedCarWithTheHighestId) {
    struct Case {
        std::vector<int> owned;
        int current;
    };
    // With nothing stored, the start itself grants car 0. With {2}, car 0 is granted too, yet car
    // 2 stays current because its id is higher.
    const Case cases[] = {{{}, 0}, {{1}, 1}, {{2}, 2}, {{1, 2}, 2}, {{0, 1}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.owned));
        // A new Env per case keeps owned cars from leaking: the last case expects car 1, which car
        // 2 left over from {1, 2} would beat.
        Env env;
        for (int id : c.owned) PrefsStore::SetBool(PrefsStore::Key("C.active", id), false);
        Garage g;
        g.Start();
        EXPECT_EQ(g.cars->currentCar->id, c.current);
        EXPECT_FALSE(g.cars->cars[0].Locked());
        EXPECT_EQ(g.cars->currentColor, g.cars->currentCar->color);
    }
}

TEST(CarManager, NextAndPreviousWrapAround) {
    Env env;
    Garage g;
    g.Start();
    const Color preview(0.5f, 0.5f, 0.5f, 1);
    g.cars->currentColor = preview;
    struct Step {
        bool next;
        int expect;
    };
    // Starting at car 0, three steps forward give 1, 2, 0 and four back give 2, 1, 0, 2, so both
    // ends are crossed.
    const Step steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}, {false, 0}, {false, 2}};
    for (const auto& s : steps) {
        Car* c = s.next ? g.cars->GetNextCar() : g.cars->GetPreCar();
        EXPECT_EQ(c->id, s.expect);
        EXPECT_EQ(g.cars->currentCar, c);
    }
    EXPECT_EQ(g.cars->currentColor, preview);  // browsing leaves the preview to the garage
    g.cars->currentCar = nullptr;
    EXPECT_EQ(g.cars->GetNextCar()->id, 0);
}

TEST(Car, UpgradeStepsAndTheirLimit) {
    Env env;
    Garage g;
    g.Start();
    Car& c = g.cars->cars[1];  // three rows: speeds 200, 210, 220 at prices 0, 2000, 4000
    EXPECT_FALSE(c.SpeedMax());
    EXPECT_EQ(c.NextSpeedPrice(), 2000);
    EXPECT_EQ(c.CurrentMaxSpeed(), 200.f);
    EXPECT_EQ(c.NextMaxSpeed(), 210.f);
    EXPECT_EQ(c.MaxSpeed(), 220.f);
    c.SetSpeedLevel(1);
    EXPECT_EQ(c.NextSpeedPrice(), 4000);
    // Levels are zero-based row indexes, so a car with three rows is at its maximum at level 2.
    c.SetSpeedLevel(2);
    EXPECT_TRUE(c.SpeedMax());
    EXPECT_EQ(c.NextSpeedPrice(), 4000);  // repeats the last row
    EXPECT_EQ(c.NextMaxSpeed(), 220.f);
    EXPECT_FALSE(c.AccMax());
    // The price columns differ slightly (2000, 2001, 2002), so a getter reading the wrong column
    // is caught.
    EXPECT_EQ(c.NextAccCoins(), 2001);
    EXPECT_EQ(c.NextBrakePrice(), 2002);
    EXPECT_EQ(c.NextFuelPrice(), 2000);  // 2000.9 truncated
    EXPECT_FLOAT_EQ(c.MaxFuel(), 12.f);
    EXPECT_TRUE(c.NextSpeedCoinOrDiamond());
    EXPECT_FALSE(g.cars->cars[2].NextBrakeCoinsOrDiamond());

    c.SetFuelLevel(2);
    g.Restart();
    // Fetched again because the restart destroyed the car that c refers to.
    Car& again = g.cars->cars[1];
    EXPECT_EQ(again.FuelLevel(), 2);
    EXPECT_EQ(again.BrakeLevel(), 0);
    EXPECT_EQ(again.SpeedLevel(), 2);
    EXPECT_EQ(again.AccLevel(), 0);
}

// An edited profile cannot hold an upgrade beyond the car's rows or below zero.
TEST(Car, StoredUpgradeLevelsReadWithinTheCarsRows) {
    Env env;
    PrefsStore::SetInt("INT_SPEEDLEVEL1", 99);
    PrefsStore::SetInt("INT_BRAKELEVEL1", -3);
    Garage g;
    g.Start();
    Car& c = g.cars->cars[1];
    // The stored 99 is cut to the last row, 2, and -3 is raised to row 0, whose next brake price
    // is again 2002.
    EXPECT_EQ(c.SpeedLevel(), 2);
    EXPECT_TRUE(c.SpeedMax());
    EXPECT_EQ(c.BrakeLevel(), 0);
    EXPECT_EQ(c.NextBrakePrice(), 2002);
}

TEST(Car, OwnershipIsFlushedAndCounted) {
    Env env;
    auto counting = std::make_unique<test::CountingPrefs>();
    auto* store = counting.get();
    PlatformPrefs::SetInstance(std::move(counting));
    Garage g;
    g.Start();
    // Starting has already flushed once for the first car, so later checks compare with this
    // baseline rather than with zero.
    const int before = store->saves;
    g.cars->cars[2].SetSpeedLevel(1);
    EXPECT_EQ(store->saves, before);  // level writes rely on the store itself
    g.cars->UnLockedOneCar(2);
    EXPECT_EQ(store->saves, before + 1);
    EXPECT_EQ(g.cars->GetCarNumByCarlevel(CarLevel::A), 1);
    // Car 1 is rated B but still locked: the count covers owned cars, not the whole roster.
    EXPECT_EQ(g.cars->GetCarNumByCarlevel(CarLevel::B), 0);
    g.cars->UnLockedAllCar();
    EXPECT_EQ(g.cars->GetCarNumByCarlevel(CarLevel::B), 1);
    g.Restart();
    EXPECT_EQ(g.cars->currentCar->id, 2);
}

TEST(Car, PaintPersistsAndTheFactoryPaintKeepsItsFirstValue) {
    Env env;
    Garage g;
    g.Start();
    PrefsStore::SetColor("STR_COLOR1", Color(0.2f, 0.3f, 0.4f, 1));
    // The designer later repaints the template; the recorded factory paint stays.
    g.templates[1]->GetComponent<PlayShare>()->bodyMaterial->SetColor("_DiffuseColor", Color(0, 0, 1, 1));
    g.Restart();
    EXPECT_EQ(g.cars->cars[1].color, Color(0.2f, 0.3f, 0.4f, 1));
    // The template is blue by now, but the green recorded at the first start wins over it.
    EXPECT_EQ(g.cars->cars[1].initColor, Color(0, 1, 0, 1));
}

TEST(Car, PaintSlotsAreSharedByEveryCarAcrossARestartOnTheFile) {
    Env env;
    const std::string dir = test::MakeTempDir("paint");
    PlatformPrefs::SetInstance(SqlitePrefs::Open(dir + "/prefs.sqlite"));
    {
        // The inner scope destroys the managers before the store beneath them is closed and
        // reopened.
        Garage g;
        g.Start();
        g.cars->cars[1].UnColorLocked(3);
        EXPECT_FALSE(g.cars->cars[1].colorLockeds[3]);
        EXPECT_TRUE(g.cars->cars[0].colorLockeds[3]);  // other cars see it from the next start
        // There are ten slots, 0 to 9, so 10 is the first index past the end.
        EXPECT_THROW(g.cars->cars[1].UnColorLocked(10), std::out_of_range);
    }
    PlatformPrefs::SetInstance(nullptr);  // closes the file as a quit would
    PlatformPrefs::SetInstance(SqlitePrefs::Open(dir + "/prefs.sqlite"));
    {
        Garage g;
        g.Start();
        for (auto& c : g.cars->cars) {
            SCOPED_TRACE(c.id);
            for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(c.colorLockeds[slot], slot != 3) << slot;
        }
    }
    // Replacing the store releases the SQLite file before its directory is removed.
    PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
    std::filesystem::remove_all(dir);
}

TEST(CarManager, NeedsSheetRowsAndTemplates) {
    Env env;
    GameDataGet data;
    PlayerManager pm;
    // Passed last, at index 3, which is also the carid looked up; the sheet has rows for cars 0 to
    // 2, so this one fails.
    auto extra = test::CarTemplate("Ghost", nullptr);
    auto a = test::CarTemplate("A", nullptr), b = test::CarTemplate("B", nullptr), c = test::CarTemplate("C", nullptr);
    try {
        CarManager cm({a.get(), b.get(), c.get(), extra.get()});
        ADD_FAILURE() << "a car without sheet rows was accepted";
    } catch (const DataError& e) {
        EXPECT_EQ(std::string(e.what()), "GameContext: carTemplates[3]: car \"Ghost\" has no rows in " + env.dir() +
                                             "/data/CarInfoConfigSheetSerializableSet.json (carid 3)");
    }
    // A constructor that throws must not leave the singleton pointing at a half-built manager.
    EXPECT_EQ(CarManager::Instance, nullptr);
    EXPECT_THROW(CarManager({}), DataError);
}

}  // namespace
}  // namespace apex
