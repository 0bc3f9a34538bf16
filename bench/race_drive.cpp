// Driving quality, measured on whole races, headless:
//  - BM_EveryLayout: on every shipped layout an 8-car race of the level's laps with the player's
//    car on the autopilot, run on until every car has finished; prints a table per layout
//    (finishing order, race times, spread first to last, resets, collisions, longest stop,
//    time off the road, flipped at the end).
//  - BM_Fairness: the class C car without upgrades on the autopilot against the sheet's
//    opponents of every level of the first and the last episode, over several seeds; prints
//    the player's finishing position per level and seed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "../tests/support/desktop_services.h"
#include "core/game_context.h"
#include "platform/app/game_loop.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/prefs/platform_prefs.h"
#include "platform/resources/assets.h"
#include "platform/scene_io/scene_io.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progression/car_manager.h"
#include "progression/map_manager.h"
#include "race/ai_car_controller.h"
#include "race/game_controll.h"
#include "race/game_mgr.h"
#include "race/input_system.h"
#include "race/track_builder.h"
#include "race/track_geometry.h"
#include "race_bench_boot.h"

namespace {
using namespace apex;

void Boot() { bench::BootRaceGame("apex-drive-bench"); }

struct CarLog {
    AICarController* ai = nullptr;
    float finish = -1;  // race seconds, -1 while running
    float stopped = 0, longestStop = 0;
    float offRoad = 0;
    int collisions = 0;
    bool flipped = false;
    float topSpeed = 0, brakeSum = 0, zoneTime = 0, steps = 0;
    float wide = 0;  // seconds with the car's centre past the road edge
};

struct RaceLog {
    std::vector<CarLog> cars;
    float length = 0;
    bool allFinished = false;
    int playerRank = 0;
};

// Races the level as it stands in the sheet (or as the caller changed it) to every car's finish.
RaceLog RunRace(Map* m, int seed) {
    Random::Seed(seed);
    MapManager::Instance->currentMap = m;
    SceneManager::LoadSceneNow(std::to_string(m->sceneId));
    GameLoop::Step(1.f / 45.f);
    GameLoop::Step(1.f / 45.f);
    GameControll& gc = *GameMgr::Instance->gameControll;
    auto* builder = SceneManager::FindPath("Track")->GetComponent<TrackBuilder>();
    const TrackSpline* spline = builder ? builder->spline() : nullptr;
    const float halfRoad = builder ? builder->roadWidth * 0.5f : 7.f;
    RaceLog log;
    std::map<VehicleController*, size_t> index;
    for (AICarController* c : gc.cars) {
        log.cars.push_back({c});
        index[c->carController.get()] = log.cars.size() - 1;
    }
    // Hard hits of every car against cars and barriers (the player's own record keeps counting too).
    for (auto& [vc, i] : index) {
        auto previous = vc->collisionHandler;
        vc->collisionHandler = [&log, i = i, previous](VehicleController& v, const Collision& c) {
            log.cars[i].collisions += 1;
            if (previous) previous(v, c);
        };
    }
    const float t0 = Time::time();
    const int laps = m->lap;
    const float dt = 1.f / 45.f;
    while (Time::time() - t0 < 900.f) {
        GameLoop::Step(dt);
        const float now = Time::time() - t0;
        bool all = true;
        for (CarLog& c : log.cars) {
            // After the player's finish the race stops following the others; keep their progress.
            if (gc.over) c.ai->CalculateForwardDis();
            if (c.finish < 0 && c.ai->lap >= laps) c.finish = now;
            if (c.finish < 0) all = false;
            if (c.finish >= 0) continue;
            VehicleController* vc = c.ai->carController.get();
            c.stopped = vc->CurrentSpeed < 3 && now > 4 ? c.stopped + dt : 0.f;
            c.longestStop = std::max(c.longestStop, c.stopped);
            c.topSpeed = std::max(c.topSpeed, vc->CurrentSpeed);
            c.brakeSum += vc->brakeInput;
            c.zoneTime += c.ai->inBrakeZone;
            c.steps += 1;
            if (spline) {
                float lateral = 0;
                spline->Project(c.ai->transform()->position(), &lateral);
                if (std::abs(lateral) > halfRoad + 1.5f) c.offRoad += dt;
                if (std::abs(lateral) > halfRoad) c.wide += dt;
            }
        }
        if (all) break;
    }
    for (CarLog& c : log.cars) c.flipped = c.ai->transform()->up().y < 0.3f;
    log.length = Time::time() - t0;
    log.allFinished = std::all_of(log.cars.begin(), log.cars.end(), [](const CarLog& c) { return c.finish >= 0; });
    log.playerRank = gc.overArgs.rank;
    for (auto& [vc, i] : index) vc->collisionHandler = nullptr;
    return log;
}

void PrintTable(const char* title, const RaceLog& log) {
    std::vector<const CarLog*> order;
    for (auto& c : log.cars) order.push_back(&c);
    std::sort(order.begin(), order.end(), [](const CarLog* a, const CarLog* b) {
        if ((a->finish < 0) != (b->finish < 0)) return a->finish >= 0;
        return a->finish < b->finish;
    });
    std::printf("\n%s\n", title);
    std::printf("  pos  driver          car        time     resets  hits  longest stop  off road  flipped\n");
    int pos = 1;
    for (const CarLog* c : order) {
        char t[32];
        if (c->finish >= 0)
            std::snprintf(t, sizeof t, "%d:%05.2f", static_cast<int>(c->finish) / 60, std::fmod(c->finish, 60.f));
        else
            std::snprintf(t, sizeof t, "DNF");
        if (std::getenv("DRIVE_DEBUG"))
            std::printf("       top %.0f km/h, mean brake %.2f, in zones %.0f%%, past the road edge %.1f s\n",
                        c->topSpeed, c->brakeSum / std::max(1.f, c->steps), 100 * c->zoneTime / std::max(1.f, c->steps),
                        c->wide);
        std::printf("  %3d  %-14s  %-9s  %-8s %6d  %4d  %10.1f s  %6.1f s  %s\n", pos++, c->ai->racername.c_str(),
                    c->ai->carname.c_str(), t, c->ai->resets, c->collisions, c->longestStop, c->offRoad,
                    c->flipped ? "yes" : "no");
    }
    if (log.allFinished) std::printf("  spread first to last: %.2f s\n", order.back()->finish - order.front()->finish);
    std::fflush(stdout);
}

void BM_EveryLayout(benchmark::State& state) {
    Boot();
    // The first level on each layout, raced by 8 cars over its own laps.
    std::vector<AiCar> pool;
    std::set<int> seen;
    std::set<std::pair<int, int>> layouts;
    std::vector<Map*> firsts;
    for (auto& m : MapManager::Instance->mapList) {
        for (auto& a : m->aiCars)
            if (seen.insert(a.id).second) pool.push_back(a);
        if (layouts.insert({m->sceneId, m->levelindex}).second) firsts.push_back(m.get());
    }
    int unfinished = 0, stuck = 0, off = 0, flipped = 0, races = 0;
    for (auto _ : state) {
        for (Map* m : firsts) {
            Map copy = *m;
            std::vector<AiCar> field = m->aiCars;
            for (const AiCar& a : pool)
                if (field.size() < 7 &&
                    std::none_of(field.begin(), field.end(), [&](const AiCar& f) { return f.id == a.id; }))
                    field.push_back(a);
            field.resize(std::min<size_t>(field.size(), 7));
            m->aiCars = field;
            m->gameMode = GameMode::Classics;
            RaceLog log = RunRace(m, 11);
            *m = copy;
            ++races;
            char title[96];
            std::snprintf(title, sizeof title, "scene %d, layout %d, %d laps", m->sceneId, m->levelindex, m->lap);
            PrintTable(title, log);
            for (auto& c : log.cars) {
                unfinished += c.finish < 0;
                stuck += c.longestStop > 10;
                off += c.offRoad > 3;
                flipped += c.flipped;
            }
        }
    }
    state.counters["races"] = races;
    state.counters["unfinished"] = unfinished;
    state.counters["stuck_over_10s"] = stuck;
    state.counters["off_road"] = off;
    state.counters["flipped"] = flipped;
}
BENCHMARK(BM_EveryLayout)->Iterations(1)->Unit(benchmark::kSecond);

void BM_Fairness(benchmark::State& state) {
    Boot();
    MapManager& mm = *MapManager::Instance;
    CarManager& cm = *CarManager::Instance;
    // The first class C car, as bought: no upgrades.
    Car* classC = nullptr;
    for (auto& c : cm.cars)
        if (c.carRate == CarLevel::C) {
            classC = &c;
            break;
        }
    if (!classC) {
        state.SkipWithError("no class C car");
        return;
    }
    cm.currentCar = classC;
    const int firstEp = mm.mapList.front()->episodeid, lastEp = mm.mapList.back()->episodeid;
    const int kSeeds = std::getenv("FAIR_SEEDS") ? std::atoi(std::getenv("FAIR_SEEDS")) : 5;
    int firstTop3 = 0, firstRaces = 0, lastTop3 = 0, lastRaces = 0;
    for (auto _ : state) {
        for (auto& mp : mm.mapList) {
            Map* m = mp.get();
            if (m->episodeid != firstEp && m->episodeid != lastEp) continue;
            if (const char* only = std::getenv("FAIR_LEVEL"); only && std::atoi(only) != m->id) continue;
            if (m->gameMode == GameMode::LimitTime || m->aiCars.empty()) continue;
            std::printf("episode %d, level %3d (scene %d, %s, %zu opponents, %d laps):", m->episodeid, m->id,
                        m->sceneId, m->isexam ? "exam" : "race", m->aiCars.size(), m->lap);
            const GameMode mode = m->gameMode;
            const std::vector<AiCar> sheetField = m->aiCars;
            if (const char* solo = std::getenv("FAIR_SOLO")) {
                for (const auto& mp2 : mm.mapList)
                    for (const AiCar& a : mp2->aiCars)
                        if (a.id == std::atoi(solo)) m->aiCars = {a};
            }
            m->gameMode = GameMode::Classics;  // every car to the line: the finishing order is the measure
            for (int s = 0; s < kSeeds; ++s) {
                RaceLog log = RunRace(m, 100 + s);
                const bool top3 = log.playerRank >= 1 && log.playerRank <= 3;
                std::printf(" %d", log.playerRank);
                if (std::getenv("FAIR_TABLE")) PrintTable("", log);
                if (m->episodeid == firstEp)
                    firstTop3 += top3, ++firstRaces;
                else
                    lastTop3 += top3, ++lastRaces;
            }
            m->gameMode = mode;
            m->aiCars = sheetField;
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    std::printf(
        "class C, no upgrades, autopilot: top three in %d of %d races on the first episode, %d of %d on the last\n",
        firstTop3, firstRaces, lastTop3, lastRaces);
    state.counters["first_ep_top3_pct"] = firstRaces ? 100.0 * firstTop3 / firstRaces : 0;
    state.counters["last_ep_top3_pct"] = lastRaces ? 100.0 * lastTop3 / lastRaces : 0;
}
BENCHMARK(BM_Fairness)->Iterations(1)->Unit(benchmark::kSecond);

// The player's car on the keyboard: the autopilot brings it to a bend, then Right or Left with
// Space held through the bend (the sharp-turn brake) and released after it. Prints per bend
// the entry speed, how long the car slid, the largest slide angle, the gauge gained in the
// slide, the speed kept, and how soon after the release the slide was over.
void BM_KeyboardDrift(benchmark::State& state) {
    Boot();
    Map* m = MapManager::Instance->mapList.front().get();
    int bends = 0, spun = 0;
    for (auto _ : state) {
        for (int seed : {1, 2, 3}) {
            GameMgr::autopilot = true;
            Random::Seed(seed);
            MapManager::Instance->currentMap = m;
            SceneManager::LoadSceneNow(std::to_string(m->sceneId));
            GameLoop::Step(1.f / 45.f);
            GameLoop::Step(1.f / 45.f);
            GameControll& gc = *GameMgr::Instance->gameControll;
            gc.fullTime = 0;
            VehicleController* vc = gc.playerCarControll;
            const TrackSpline* spline = SceneManager::FindPath("Track")->GetComponent<TrackBuilder>()->spline();
            InputSystem::Instance->SwitchController(1);
            const float dt = 1.f / 45.f;
            // Drive on the autopilot until a proper bend is 30 m ahead at speed.
            for (int guard = 0; guard < 45 * 120 && !gc.over; ++guard) {
                GameLoop::Step(dt);
                const float along = spline->Project(vc->transform()->position());
                if (Time::time() < 8 || vc->CurrentSpeed < 90) continue;
                if (std::abs(spline->At(along + 30).curvature) < 1.f / 80.f) continue;
                const bool right = spline->At(along + 30).curvature > 0;
                GameMgr::Instance->SetAutopilot(false);
                gc.fullTime = 0;  // an empty gauge shows what one slide brings
                const float entry = vc->CurrentSpeed, gauge0 = gc.fullTime;
                const char* key = right ? "Right" : "Left";
                Input::SetKey(key, true);
                GameLoop::Step(dt);
                GameLoop::Step(dt);
                GameLoop::Step(dt);
                Input::SetKey("Space", true);
                float slid = 0, worst = 0, t = 0;
                while (t < 2.2f &&
                       std::abs(spline->At(spline->Project(vc->transform()->position())).curvature) > 1.f / 200.f) {
                    GameLoop::Step(dt);
                    t += dt;
                    if (vc->driftingNow) slid += dt;
                    worst = std::max(worst, std::abs(vc->rearSlipAngle()));
                }
                Input::SetKey("Space", false);
                Input::SetKey(key, false);
                const float gained = gc.fullTime - gauge0, kept = vc->CurrentSpeed;
                float settle = 0;
                while (vc->driftingNow && settle < 3) GameLoop::Step(dt), settle += dt;
                std::printf(
                    "seed %d: %s bend at %.0f km/h: slid %.1f s of %.1f, worst slide %.0f deg, gauge +%.1f of %.0f, "
                    "out at %.0f km/h, slide over %.2f s after the release\n",
                    seed, right ? "right" : "left", entry, slid, t, worst, gained, vc->initialFuel, kept, settle);
                ++bends;
                spun += worst > 75;
                GameMgr::Instance->SetAutopilot(true);
                for (int k = 0; k < 45 * 6; ++k) GameLoop::Step(dt);  // on to another bend
                if (bends % 2 == 0) break;
            }
            GameMgr::autopilot = true;
        }
    }
    state.counters["bends"] = bends;
    state.counters["spun"] = spun;
}
BENCHMARK(BM_KeyboardDrift)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
