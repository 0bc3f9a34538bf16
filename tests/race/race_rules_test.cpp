// The race's rules on small hand-made cases: crossing rank waypoints, positions, time texts,
// stars by mode, settlement rows and awards, elimination, and the level set-up checks.
#include "race/race_env.h"

#include "core/game_context.h"
#include "race/ai_car_controller.h"
#include "race/help.h"
#include "race/race_setup.h"
#include "race/waypoints.h"

namespace apex {
namespace {

// Hundredths are cut off, not rounded, so 59.999 s stays at 00:59.99 instead of turning into
// 01:00.00. Minutes don't roll over into hours: 3600.5 s reads 60:00.50.
TEST(Help, FormatsRaceTimesTruncatedToTheHundredth) {
    struct Case {
        float t;
        int m, s, h;
        const char* text;
    } cases[] = {{75.456f, 1, 15, 45, "01:15.45"}, {0.f, 0, 0, 0, "00:00.00"}, {59.999f, 0, 59, 99, "00:59.99"},
                 {3600.5f, 60, 0, 50, "60:00.50"}};
    for (auto& c : cases) {
        EXPECT_EQ(Help::Minutes(c.t), c.m) << c.t;
        EXPECT_EQ(Help::Seconds(c.t), c.s) << c.t;
        EXPECT_EQ(Help::Hundredths(c.t), c.h) << c.t;
        EXPECT_EQ(Help::FormatSeconds(c.t), c.text);
    }
    // The width is a minimum: 7 is padded to three digits, while 1234 keeps its four.
    EXPECT_EQ(Help::Digits(7, 3), "007");
    EXPECT_EQ(Help::Digits(1234, 3), "1234");
}

// Cars stand on a straight hand-made track and the tests call the race methods directly, without
// running frames, so a result depends on the state the test has just written.
class RaceRules : public test::RaceWorld {
protected:
    RankWaypointsContainer* track = nullptr;
    // Owns the controllers made by Controller(). Each one lives on the heap, so a reference handed
    // out earlier stays valid when the vector grows.
    std::vector<std::unique_ptr<GameControll>> keep;
    // Eight waypoints 10 m apart along +z, each facing +z.
    void SetUp() override {
        RaceWorld::SetUp();
        GameObject* root = GameObject::Create("TestTrack");
        track = root->AddComponent<RankWaypointsContainer>();
        for (int i = 0; i < 8; ++i) {
            GameObject* w = GameObject::Create(std::to_string(i), root);
            // Waypoint i stands at z = 10 * i, so a car's z tells which waypoints it has passed:
            // 20.5 is just past waypoint 2.
            w->transform()->SetPosition({0, 0, 10.f * i});
            track->waypoints.emplace_back(w->transform());
        }
    }
    // With the defaults the car has waypoint 1 behind it and 2 next. Waypoint 2 is also the start,
    // so crossing it again after a full round completes a lap.
    AICarController* Car(const std::string& name, float z, int startRank = 2, int current = 1) {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetPosition({0, 0, z});
        auto* c = g->AddComponent<AICarController>();
        c->lapCount = 3;
        c->SetRankWayPoint(track, true, 0, startRank, startRank, current);
        return c;
    }
    // Moves the car without checking for a crossing; that happens when the test next calls
    // CalculateForwardDis.
    void MoveTo(AICarController* c, float z) { c->transform()->SetPosition({0, 0, z}); }
    template <class T>
    T& Controller() {
        keep.push_back(std::make_unique<T>());
        // The cast down is valid because the last element was created as a T on the line before.
        return static_cast<T&>(*keep.back());
    }
};

// Follows one car from just before the start through a whole round. The start waypoint raises
// pointNum both times it is crossed, but lap only the second time.
TEST_F(RaceRules, TheFirstCrossingOfTheStartWaypointIsNoLapTheNextIs) {
    AICarController* c = Car("c", 19.f);  // just before waypoint 2, the start
    c->CalculateForwardDis();
    EXPECT_EQ(c->pointNum, 0);
    MoveTo(c, 20.5f);
    c->CalculateForwardDis();
    EXPECT_EQ(c->lap, 0) << "crossing the start right after the start is no lap";
    EXPECT_EQ(c->nextRankWaypoint, 3);
    EXPECT_EQ(c->currentRankWaypoint, 2);
    // Round the loop: 3..7, then 0, 1 and the start again, one waypoint per pass.
    const float zs[] = {30.5f, 40.5f, 50.5f, 60.5f, 70.5f};
    // The comma runs the move first and the crossing pass second. Five passes cross waypoints 3 to
    // 7, after which the next index wraps from 7 to 0.
    for (float z : zs) MoveTo(c, z), c->CalculateForwardDis();
    EXPECT_EQ(c->nextRankWaypoint, 0);
    MoveTo(c, 0.f);  // exactly on waypoint 0's line counts as crossed
    c->CalculateForwardDis();
    EXPECT_EQ(c->currentRankWaypoint, 0);
    EXPECT_EQ(c->nextRankWaypoint, 1);
    MoveTo(c, 10.5f);
    c->CalculateForwardDis();
    MoveTo(c, 20.5f);
    c->CalculateForwardDis();
    EXPECT_EQ(c->lap, 1);
    // Crossings counted so far: 2 to 7 make six, 0 and 1 make eight, and the start again makes
    // nine.
    EXPECT_EQ(c->pointNum, 9);
}

// At z 45 the car is already beyond the lines at 20, 30 and 40. The first pass still counts just
// waypoint 2, and the second counts 3 although the car has not moved.
TEST_F(RaceRules, AtMostOneWaypointIsCrossedPerPass) {
    AICarController* c = Car("c", 19.f);
    MoveTo(c, 45.f);  // two waypoints at once
    c->CalculateForwardDis();
    EXPECT_EQ(c->pointNum, 1);
    c->CalculateForwardDis();
    EXPECT_EQ(c->pointNum, 2);
}

// Laps are compared first, then waypoints, then the distance to the next waypoint. Only a car
// strictly ahead pushes another one down, so a tie leaves both at rank 1. Distances are compared
// only between cars with the same last waypoint, as the final case shows.
TEST_F(RaceRules, PositionsByLapThenWaypointsThenDistanceWithTiesShared) {
    struct Case {
        const char* what;
        int lapA, pointsA, currentA;
        float distA;
        int lapB, pointsB, currentB;
        float distB;
        int rankA, rankB;
    } cases[] = {
        {"more laps lead", 1, 0, 1, 9, 0, 5, 1, 1, 1, 2},
        {"more waypoints lead whatever the distances", 0, 3, 4, 9, 0, 2, 3, 1, 1, 2},
        {"same count: nearer the next waypoint leads", 0, 2, 3, 2, 0, 2, 3, 5, 1, 2},
        {"exactly equal distances share a rank", 0, 2, 3, 4, 0, 2, 3, 4, 1, 1},
        {"equal counts but different last waypoints: neither is ahead", 0, 2, 3, 9, 0, 2, 4, 1, 1, 1},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Both cars stand at the same spot. The order comes from the four fields written below, so
        // CalculateForwardDis must not run here and overwrite them.
        AICarController* a = Car("a", 0);
        AICarController* b = Car("b", 0);
        a->lap = k.lapA, a->pointNum = k.pointsA, a->currentRankWaypoint = k.currentA, a->distance = k.distA;
        b->lap = k.lapB, b->pointNum = k.pointsB, b->currentRankWaypoint = k.currentB, b->distance = k.distB;
        std::vector<AICarController*> cars{a, b};
        // A car's rank comes from its own call, and both cars need their fields set before either
        // call is made.
        a->CalculateRankForward(cars);
        b->CalculateRankForward(cars);
        EXPECT_EQ(a->rank, k.rankA);
        EXPECT_EQ(b->rank, k.rankB);
    }
}

// Classics gives 3, 2, 1 and 0 stars for ranks 1 to 4. LimitTime ignores the rank: against a limit
// of 90 s, a time of 90 earns three stars, 105 two, 120 one and 120.01 none. WeedOut still gives
// two stars at rank 3, and nothing at all if the laps are incomplete. Exam knows just three stars
// or none and leaves the level's own record alone.
TEST_F(RaceRules, StarsByMode) {
    Map& m = Level(0);
    MapManager::Instance->currentMap = &m;
    m.passtimer = 90;
    m.lap = 2;
    struct Case {
        GameMode mode;
        int rank;
        float time;
        int lap;
        int stars;
        bool records;  // the level's own stars and best time are written
    } cases[] = {
        {GameMode::Classics, 1, 80, 2, 3, true},    {GameMode::Classics, 2, 80, 2, 2, true},
        {GameMode::Classics, 3, 80, 2, 1, true},    {GameMode::Classics, 4, 80, 2, 0, true},
        {GameMode::LimitTime, 5, 90, 2, 3, true},   {GameMode::LimitTime, 1, 105, 2, 2, true},
        {GameMode::LimitTime, 1, 120, 2, 1, true},  {GameMode::LimitTime, 1, 120.01f, 2, 0, true},
        {GameMode::WeedOut, 1, 80, 2, 3, true},     {GameMode::WeedOut, 3, 80, 2, 2, true},
        {GameMode::WeedOut, 4, 80, 2, 1, true},     {GameMode::WeedOut, 5, 80, 2, 0, true},
        {GameMode::WeedOut, 1, 80, 1, 0, false},    {GameMode::Exam, 1, 80, 2, 3, false},
        {GameMode::Exam, 2, 80, 2, 0, false},
    };
    for (auto& k : cases) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(k.mode)) + " rank " + std::to_string(k.rank) +
                     " time " + std::to_string(k.time));
        // An empty store for each case, so that stars or a best time from an earlier case can't
        // pass for this one's result.
        PlatformPrefs::SetInstance(std::make_unique<MemoryPrefs>());
        Map fresh(m.id);
        fresh.lap = 2;
        fresh.passtimer = 90;
        MapManager::Instance->currentMap = &fresh;
        auto gc = GameControll::CreateControl(false, k.mode);
        AICarController* p = Car("p", 0);
        p->isPlayer = true;
        // Compared with the level's two laps: the WeedOut case with one lap gets no stars and
        // records nothing, in spite of rank 1.
        p->lap = k.lap;
        gc->playerAICarControll = p;
        gc->alltime = k.time;
        gc->CalculateStar(k.rank);
        EXPECT_EQ(gc->star, k.stars);
        EXPECT_EQ(fresh.StarNum(), k.records ? k.stars : 0);
        // Zero stars look the same whether recorded or not, so the best time tells them apart:
        // rank 4 in Classics has no stars but does store its time.
        EXPECT_EQ(fresh.BestTime() != 0, k.records) << "best time offered";
    }
    // fresh ended with the loop body, so currentMap must not keep pointing at it.
    MapManager::Instance->currentMap = &m;
}

// A car behind the player gets 0.6 s times its index in the list added to its clock. Index 3 shows
// 103 + 1.8 = 104.8 s and index 7 shows 107 + 4.2 = 111.2 s.
TEST_F(RaceRules, CarsBehindThePlayerGetSixTenthsPerPlaceIndexAdded) {
    MapManager::Instance->currentMap = &Level(0);
    auto& gc = Controller<GC_Classics>();
    for (int i = 0; i < 8; ++i) {
        AICarController* c = Car("car" + std::to_string(i), 0);
        c->rank = i + 1;
        c->alltime = 100.f + i;
        c->isPlayer = i == 2;
        gc.cars.push_back(c);
        if (c->isPlayer) gc.playerAICarControll = c;
    }
    // Differs on purpose from the 102 s in the player's car, so the row shows which of the two
    // clocks was used.
    gc.alltime = 101.5f;
    OverArgs oa = gc.Settlement();
    ASSERT_EQ(oa.carsArgs.size(), 8u);
    EXPECT_FLOAT_EQ(oa.carsArgs[2].timer, 101.5f) << "the player's own clock";
    EXPECT_FLOAT_EQ(oa.carsArgs[1].timer, 101.f) << "ahead: unchanged";
    const float added[] = {1.8f, 2.4f, 3.0f, 3.6f, 4.2f};
    for (int k = 3; k < 8; ++k) {
        EXPECT_NEAR(oa.carsArgs[k].timer, 100.f + k + added[k - 3], 1e-4) << "index " << k;
        EXPECT_EQ(oa.carsArgs[k].time, Help::FormatSeconds(oa.carsArgs[k].timer));
    }
}

TEST_F(RaceRules, FirstCompletionPaysTheFirstPriceAFasterRepeatTheRecord) {
    Map& m = Level(0);
    MapManager::Instance->currentMap = &m;
    ASSERT_EQ(m.BestTime(), 0.f);
    // Runs a complete race of the given length with a new controller on the same map, so the best
    // time stored by one call is what the next one is measured against.
    auto race = [&](int seconds) {
        auto gc = GameControll::CreateControl(false, GameMode::Classics);
        AICarController* p = Car("p", 0);
        p->isPlayer = true;
        p->rank = 1;
        gc->playerAICarControll = p;
        gc->cars = gc->activeCars = {p};
        gc->start = true;
        // The result takes its time from these two fields: 100 s is set as 1 minute and 40
        // seconds.
        gc->second = seconds % 60, gc->minute = seconds / 60;
        gc->GameOver();
        EXPECT_TRUE(gc->over);
        // Points back at m after GameOver, so the checks and the next race use the same level.
        MapManager::Instance->currentMap = &m;
        return gc->overArgs;
    };
    OverArgs first = race(100);
    EXPECT_FALSE(first.hasBestTime);
    EXPECT_EQ(first.fristPassAward, m.first_price);
    EXPECT_FLOAT_EQ(first.time, 100.f);
    EXPECT_EQ(first.record, 0);
    // Rank 1 in Classics earns three stars, and three stars pay the entry at index 2.
    EXPECT_EQ(first.passAward, m.award[2]);
    OverArgs faster = race(90);
    EXPECT_TRUE(faster.hasBestTime);
    EXPECT_FLOAT_EQ(faster.besttime, 100.f);
    // With an earlier best time the field holds the difference to it, 90 - 100 = -10. On the first
    // completion it held the whole 100 s.
    EXPECT_FLOAT_EQ(faster.time, -10.f);
    EXPECT_EQ(faster.record, m.record);
    EXPECT_EQ(faster.fristPassAward, 0);
    OverArgs slower = race(95);
    EXPECT_EQ(slower.record, 0);
    EXPECT_FLOAT_EQ(m.BestTime(), 90.f) << "only a faster time replaces the record";
}

// Two rounds with ranks written by hand. The first removes an opponent and the race goes on; the
// second finds the player last and ends it without stars or a best time.
TEST_F(RaceRules, EliminationTakesTheLastCarAndEndsTheRaceWhenThatIsThePlayer) {
    Map& m = Level(0);
    MapManager::Instance->currentMap = &m;
    auto& gc = Controller<GC_WeedOut>();
    for (int i = 0; i < 3; ++i) {
        AICarController* c = Car("car" + std::to_string(i), 0);
        c->racername = "R" + std::to_string(i);
        gc.cars.push_back(c);
        gc.activeCars.push_back(c);
    }
    gc.playerAICarControll = gc.cars[1];
    gc.cars[1]->isPlayer = true;
    gc.cars[0]->rank = 3, gc.cars[1]->rank = 2, gc.cars[2]->rank = 3;  // a tie for last: the earlier one goes
    gc.start = true;
    gc.WeekOut();
    ASSERT_EQ(gc.activeCars.size(), 2u);
    // The car taken out leaves activeCars and its object is switched off, but it stays in cars, so
    // the indexes used below still hold.
    EXPECT_FALSE(gc.cars[0]->gameObject()->activeSelf());
    EXPECT_EQ(gc.activeCars[0], gc.cars[1]);
    gc.cars[1]->rank = 2, gc.cars[2]->rank = 1;
    gc.WeekOut();
    EXPECT_TRUE(gc.over) << "the player was last";
    EXPECT_EQ(gc.star, 0);
    EXPECT_EQ(m.StarNum(), 0);
    EXPECT_EQ(m.BestTime(), 0.f);
    // Unfilled rows are skipped. A row with fewer laps than the level asks for shows OUT in place
    // of a time.
    for (auto& row : gc.overArgs.carsArgs)
        if (row.filled && row.alllap < m.lap) {
            EXPECT_EQ(row.time, "OUT") << row.racername;
        }
}

// A lone car is both first and last, so a round must not take it out.
TEST_F(RaceRules, TheLastCarStandingIsNotEliminated) {
    MapManager::Instance->currentMap = &Level(0);
    auto& gc = Controller<GC_WeedOut>();
    AICarController* p = Car("p", 0);
    p->isPlayer = true;
    p->rank = 1;
    gc.cars = gc.activeCars = {p};
    gc.playerAICarControll = p;
    gc.start = true;
    gc.WeekOut();
    EXPECT_FALSE(gc.over);
}

TEST_F(RaceRules, TheEliminationTimerCountsDownFromFifteen) {
    MapManager::Instance->currentMap = &Level(0);
    auto& gc = Controller<GC_WeedOut>();
    for (int i = 0; i < 3; ++i) {
        AICarController* c = Car("car" + std::to_string(i), 0);
        c->rank = i + 1;
        gc.cars.push_back(c);
        gc.activeCars.push_back(c);
    }
    gc.playerAICarControll = gc.cars[0];
    gc.cars[0]->isPlayer = true;
    gc.start = true;
    // 15 s of physics steps of 0.02 s.
    for (int i = 0; i < 750 + 1; ++i) {
        // 751 steps of 0.02 s make 15.02 s, so the fifteenth second is complete even if the summed
        // floats fall slightly short.
        Time::EnterFixedStep();
        gc.CalculateAndUpdateTime();
        Time::LeaveFixedStep();
    }
    // The player holds rank 1, so it is the car at rank 3 that goes and the race continues with
    // two.
    EXPECT_EQ(gc.activeCars.size(), 2u) << "one car out after 15 s";
    EXPECT_EQ(gc.weedOutTimer, 0);
    EXPECT_EQ(gc.second, 15);
}

TEST_F(RaceRules, LevelsBreakingTheSetUpRulesAreNamedWithTheirField) {
    // A copy, so the level shared through the map list is not changed.
    Map m = Level(0);
    const RaceSceneShape ok{2, 3};
    // The untouched level must give no messages; otherwise the single message expected below could
    // not be put down to the broken rule.
    EXPECT_TRUE(CheckLevelSetup(m, 0, ok, 20, GameContext::gameContext).empty());
    struct Case {
        const char* field;
        std::function<void(Map&, RaceSceneShape&, size_t&)> breakIt;
    } cases[] = {
        {"at most 7", [](Map& x, RaceSceneShape&, size_t&) { x.aiCars.resize(8, x.aiCars[0]); }},
        {"AI racer names", [](Map&, RaceSceneShape&, size_t& names) { names = 1; }},
        {"AI path", [](Map&, RaceSceneShape& s, size_t&) { s.aiPaths = 0; }},
        {"levelindex 2", [](Map& x, RaceSceneShape&, size_t&) { x.levelindex = 2; }},
        {"mode 7", [](Map& x, RaceSceneShape&, size_t&) { x.gameMode = static_cast<GameMode>(7); }},
        {"no template", [](Map& x, RaceSceneShape&, size_t&) { x.aiCars[0].carname = "Nobody"; }},
    };
    for (auto& k : cases) {
        // Level, scene shape and name count start from good values for each case, so exactly one
        // rule is broken at a time.
        Map bad = m;
        RaceSceneShape shape = ok;
        size_t names = 20;
        k.breakIt(bad, shape, names);
        // The message must name the row number passed in here, 5, although the level was taken
        // from index 0.
        auto p = CheckLevelSetup(bad, 5, shape, names, GameContext::gameContext);
        ASSERT_EQ(p.size(), 1u) << k.field;
        EXPECT_NE(p[0].find("map sheet row 5"), std::string::npos) << p[0];
        EXPECT_NE(p[0].find(k.field), std::string::npos) << p[0];
    }
}

}  // namespace
}  // namespace apex
