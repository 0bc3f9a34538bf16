/*
 * Checks map progression: what a first start opens, how passing a level or buying an exam opens
 * more, and how stars and best times are kept. Nine maps form three episodes, each with two
 * regular levels followed by an exam, so map id = episode * 3 + index. Seeded keys have to be in
 * the store before Garage::Start(), since the managers derive their state from it there. The
 * unlock tests compare the whole lock pattern as a string, so a map opened by mistake shows up as
 * well as one left closed.
 */
#include <gtest/gtest.h>

#include "core/prefs_store.h"
#include "platform/core/log.h"
#include "progression/garage_env.h"

namespace apex {
namespace {
using test::Env;
using test::Garage;

PlatformPrefs& Prefs() { return PlatformPrefs::Instance(); }

// Unlock state of all nine maps of the fixture (three episodes of two levels and an exam) as
// a string such as "110|000|000", and of the three episodes as "100".
std::string MapLocks(const MapManager& m) {
    std::string s;
    for (size_t i = 0; i < m.mapList.size(); ++i) {
        // Puts a bar before maps 3 and 6, which splits the nine digits by episode; the test for i
        // keeps one from leading the string.
        if (i && i % 3 == 0) s += '|';
        // The digit is the inverse of Locked(): 1 is open, 0 is locked.
        s += m.mapList[i]->Locked() ? '0' : '1';
    }
    return s;
}
std::string EpisodeLocks(const MapManager& m) {
    std::string s;
    for (auto& e : m.Episodes) s += e->EpisodeLocked() ? '0' : '1';
    return s;
}

TEST(MapManager, FreshInstallation) {
    Env env;
    Garage g;
    g.Start();
    MapManager& m = *g.maps;
    ASSERT_EQ(m.mapList.size(), 9u);
    ASSERT_EQ(m.Episodes.size(), 3u);
    EXPECT_EQ(MapLocks(m), "100|000|000");
    EXPECT_EQ(EpisodeLocks(m), "100");
    EXPECT_EQ(m.currentMap, m.mapList[0].get());
    EXPECT_EQ(m.Episodes[0]->currentMapIndexIn, 0);
    EXPECT_EQ(Prefs().GetString("STR_MAPLOCKED0"), "false");
    EXPECT_EQ(Prefs().GetString("EPISODE_LOCKED0"), "false");
    // Locked maps get no key at first start; a missing key reads as locked.
    EXPECT_FALSE(Prefs().HasKey("STR_MAPLOCKED1"));
    // Sheet data reaches the records.
    Map& exam = *m.Episodes[1]->ExamMap();
    // Episode 1 holds maps 3, 4 and 5, and the exam comes last.
    EXPECT_EQ(exam.id, 5);
    EXPECT_TRUE(exam.isexam);
    EXPECT_EQ(exam.gameMode, GameMode::Exam);
    EXPECT_EQ(m.Episodes[1]->exam_price, 31);
    EXPECT_FALSE(m.Episodes[1]->exam_price_type);
    const Map& second = *m.mapList[1];
    EXPECT_EQ(second.gameMode, GameMode::LimitTime);
    EXPECT_FLOAT_EQ(second.passtimer, 90.5f);
    ASSERT_EQ(second.aiCars.size(), 2u);
    EXPECT_EQ(second.aiCars[0].carname, "AI2");
    EXPECT_EQ(second.aiCars[0].cl, CarLevel::SS);
    EXPECT_EQ(second.aiCars[1].id, 1);
    EXPECT_FALSE(second.played);
}

// A first start killed between its two unlock writes, or any profile with nothing unlocked,
// starts with the first level playable.
TEST(MapManager, AProfileWithNoPlayableLevelIsRepaired) {
    struct Case {
        const char* what;
        // Writes the damaged profile; it has to run after Env has set up the store and before
        // Start() reads it.
        std::function<void()> stored;
    };
    const Case cases[] = {
        {"episode written, level not", [] { PrefsStore::SetBool("EPISODE_LOCKED0", false); }},
        {"level written, episode not", [] { PrefsStore::SetBool("STR_MAPLOCKED0", false); }},
        {"every level locked explicitly",
         [] {
             PrefsStore::SetBool("EPISODE_LOCKED0", false);
             // Here the keys exist and say locked, so the repair has to look at the values and not
             // merely at whether a key is present.
             for (int id = 0; id < 9; ++id) PrefsStore::SetBool(PrefsStore::Key("STR_MAPLOCKED", id), true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        c.stored();
        Garage g;
        g.Start();
        EXPECT_EQ(MapLocks(*g.maps), "100|000|000");
        EXPECT_EQ(EpisodeLocks(*g.maps), "100");
        EXPECT_EQ(g.maps->currentMap, g.maps->mapList[0].get());
        EXPECT_EQ(Prefs().GetString("STR_MAPLOCKED0"), "false");
        EXPECT_EQ(Prefs().GetString("EPISODE_LOCKED0"), "false");
    }
}

// Stars and best times read back with the bounds a write applies.
TEST(Map, StoredStarsAndTimesOutsideTheirBoundsAreNotTrusted) {
    Env env;
    PrefsStore::SetInt("STR_STAR1", 7);
    PrefsStore::SetInt("STR_STAR2", -2);
    PrefsStore::SetFloat("STR_BESTTIME1", -5.f);
    PrefsStore::SetFloat("STR_BESTTIME2", 58.25f);
    // Drops earlier messages so that the log checks below can only match warnings from this start.
    Log::ClearRecent();
    Garage g;
    g.Start();
    Map& one = *g.maps->mapList[1];
    EXPECT_EQ(one.StarNum(), 3);
    EXPECT_EQ(g.maps->mapList[2]->StarNum(), 0);
    EXPECT_TRUE(Log::Contains("\"STR_STAR1\" holds 7, outside 0..3; using 3"));
    // A negative time reads as 0, which stands for no time yet, so the map does not count as
    // played either.
    EXPECT_EQ(one.BestTime(), 0.f);
    EXPECT_FALSE(one.played);
    EXPECT_TRUE(Log::Contains("\"STR_BESTTIME1\" holds -5"));
    // A real time is recorded again after a bad stored one.
    one.SetBestTime(64.f);
    // Compared with the raw -5, 64 would be slower and be refused; it is accepted because the bad
    // value reads as no time.
    EXPECT_EQ(one.BestTime(), 64.f);
    EXPECT_EQ(Prefs().GetFloat("STR_BESTTIME1"), 64.f);
    EXPECT_EQ(g.maps->mapList[2]->BestTime(), 58.25f);
}

TEST(MapManager, UnlockChainStepByStep) {
    Env env;
    Garage g;
    g.Start();
    MapManager& m = *g.maps;
    struct Step {
        const char* what;
        std::function<void(MapManager&)> act;
        int current;
        const char* maps;
        const char* episodes;
    };
    // Passes whichever map is current, so its effect depends on where the step before it left
    // currentMap.
    auto pass = [](MapManager& mm) { mm.UnLockedNextEpisodeOrNextMap(); };
    auto pick = [](int id) {
        return [id](MapManager& mm) { mm.currentMap = mm.mapList[static_cast<size_t>(id)].get(); };
    };
    // The steps share one manager and build on each other, so their order matters. Passing map 1
    // leads to map 3, not to exam 2: exams stay locked along the regular chain. Passing map 7
    // finds nothing further to open and stays there. Passing exam 2 while episode 1 is already
    // open changes nothing, and exam 2 itself opens only through UnLockedEpisode(0), which also
    // moves the current map to 0.
    const std::vector<Step> steps = {
        {"pass 0", pass, 1, "110|000|000", "100"},
        {"pass 1, the last regular level", pass, 3, "110|100|000", "110"},
        {"pass 3", pass, 4, "110|110|000", "110"},
        {"pass 4 into episode 2", pass, 6, "110|110|100", "111"},
        {"pass 6", pass, 7, "110|110|110", "111"},
        {"pass 7, the last regular level of the last episode", pass, 7, "110|110|110", "111"},
        {"exam 2 chosen", pick(2), 2, "110|110|110", "111"},
        {"pass exam 2", pass, 2, "110|110|110", "111"},
        {"episode 0 opened by its exam", [](MapManager& mm) { mm.UnLockedEpisode(0); }, 0, "111|110|110", "111"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(m);
        EXPECT_EQ(m.currentMap->id, s.current);
        EXPECT_EQ(MapLocks(m), s.maps);
        EXPECT_EQ(EpisodeLocks(m), s.episodes);
    }
    // Index 1 is the second regular level, the furthest one open in the episode.
    EXPECT_EQ(m.Episodes[1]->currentMapIndexIn, 1);
    EXPECT_EQ(m.Episodes[2]->currentMapIndexIn, 1);
    EXPECT_EQ(m.Episodes[0]->currentMapIndexIn, 1);  // UnLockedEpisode leaves it
    EXPECT_EQ(m.PassMaxLevel(), 6);

    g.Restart();
    EXPECT_EQ(MapLocks(*g.maps), "111|110|110");
    EXPECT_EQ(EpisodeLocks(*g.maps), "111");
    // The current map was 0 before the restart. It is not restored but derived again as the open
    // map with the highest id, 7.
    EXPECT_EQ(g.maps->currentMap->id, 7);
}

TEST(MapManager, ExamOfAClosedEpisodeOpensIt) {
    Env env;
    Garage g;
    g.Start();
    MapManager& m = *g.maps;
    m.currentMap = m.Episodes[2]->ExamMap();  // bought from the map screen
    // The exam is map 8, and 8 = 2 * 3 + 2 gives episode 2 and index 2.
    EXPECT_EQ(m.GetCurrentMapInEpisode(), 2);
    EXPECT_EQ(m.GetCurrentMapInEpisodeIndex(), 2);
    m.UnLockedNextEpisodeOrNextMap();
    EXPECT_EQ(Prefs().GetString("EPISODE_LOCKED2"), "false");
    EXPECT_EQ(m.currentMap->id, 8);
    // Passing the exam stores the episode as open but leaves its maps locked and the current map
    // alone; UnLockedEpisode below is what opens all three and moves to the first, map 6.
    EXPECT_EQ(MapLocks(m), "100|000|000");
    m.UnLockedEpisode(m.GetCurrentMapInEpisode());
    EXPECT_EQ(MapLocks(m), "100|000|111");
    EXPECT_EQ(m.currentMap->id, 6);
}

TEST(Map, BestTimeKeepsTheFastestAndIgnoresNonTimes) {
    Env env;
    Garage g;
    g.Start();
    struct Write {
        float t;
        float best;
    };
    // 0 or a negative time would erase the record ("no time yet"), so they never count.
    const Write writes[] = {{62.5f, 62.5f}, {63.f, 62.5f}, {61.2f, 61.2f}, {62.5f, 61.2f},
                            {0.f, 61.2f},   {-5.f, 61.2f}, {61.1f, 61.1f}};
    Map& map = *g.maps->mapList[4];
    EXPECT_FALSE(map.played);
    for (const auto& w : writes) {
        SCOPED_TRACE(w.t);
        map.SetBestTime(w.t);
        EXPECT_TRUE(map.played);
        EXPECT_EQ(map.BestTime(), w.best);
        EXPECT_EQ(Prefs().GetFloat("STR_BESTTIME4"), w.best);
    }
    Map& other = *g.maps->mapList[5];
    // A zero time marks the map as played in memory but writes no key, which is why the restart
    // below forgets it.
    other.SetBestTime(0.f);
    EXPECT_TRUE(other.played);
    EXPECT_FALSE(Prefs().HasKey("STR_BESTTIME5"));
    g.Restart();
    EXPECT_EQ(g.maps->mapList[4]->BestTime(), 61.1f);
    EXPECT_TRUE(g.maps->mapList[4]->played);
    EXPECT_FALSE(g.maps->mapList[5]->played);
}

TEST(Map, StarsOnlyGrow) {
    Env env;
    Garage g;
    g.Start();
    struct Write {
        int stars, kept;
        bool stored;
    };
    // A first write of 0 stores nothing, 1 after 2 keeps 2, and 5 is cut to the limit of 3.
    const Write writes[] = {{0, 0, false}, {2, 2, true}, {1, 2, true}, {3, 3, true}, {2, 3, true}, {5, 3, true}};
    Map& map = *g.maps->mapList[3];
    for (const auto& w : writes) {
        SCOPED_TRACE(w.stars);
        map.SetStarNum(w.stars);
        EXPECT_EQ(map.StarNum(), w.kept);
        EXPECT_EQ(Prefs().HasKey("STR_STAR3"), w.stored);
        if (w.stored) {
            EXPECT_EQ(Prefs().GetInt("STR_STAR3"), w.kept);
        }
    }
    EXPECT_TRUE(map.played);
    EXPECT_FALSE(g.maps->mapList[0]->played);  // a zero-star write changes nothing
    g.maps->mapList[0]->SetStarNum(3);
    // Counts maps holding three stars: map 3 from the writes above and map 0 from the line before.
    EXPECT_EQ(g.maps->OneMapThreeStar(), 2);
    g.Restart();
    EXPECT_EQ(g.maps->mapList[3]->StarNum(), 3);
    EXPECT_FALSE(g.maps->mapList[3]->played);  // played comes from a best time at start
}

TEST(MapManager, CurrentMapDerivedAtStart) {
    struct Case {
        const char* what;
        std::vector<int> unlocked;
        int current;
        int indexInEpisode0, indexInEpisode1;
    };
    // The current map is the open one with the highest id, exams included, while the index inside
    // an episode follows regular levels: with {0, 1, 2} the current map is exam 2 but the index
    // stays 1. With {0, 5} episode 1 has just its exam open, so its index is 0.
    const Case cases[] = {
        {"two levels of episode 0", {0, 1}, 1, 1, 0},
        {"exam of episode 0 too", {0, 1, 2}, 2, 1, 0},
        {"into episode 1", {0, 1, 3, 4}, 4, 1, 1},
        {"only the exam of episode 1", {0, 5}, 5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        // Only episode 0 is stored as open, yet map 4 or 5 can still become current: the choice
        // goes by the map flags, not the episode flag.
        PrefsStore::SetBool("EPISODE_LOCKED0", false);
        for (int id : c.unlocked) PrefsStore::SetBool(PrefsStore::Key("STR_MAPLOCKED", id), false);
        Garage g;
        g.Start();
        EXPECT_EQ(g.maps->currentMap->id, c.current);
        EXPECT_EQ(g.maps->Episodes[0]->currentMapIndexIn, c.indexInEpisode0);
        EXPECT_EQ(g.maps->Episodes[1]->currentMapIndexIn, c.indexInEpisode1);
    }
}

TEST(MapManager, LookupsWithoutACurrentMap) {
    Env env;
    Garage g;
    g.Start();
    // Without a current map both lookups fall back to 0, and a pass opens nothing instead of
    // dereferencing null.
    g.maps->currentMap = nullptr;
    EXPECT_EQ(g.maps->GetCurrentMapInEpisode(), 0);
    EXPECT_EQ(g.maps->GetCurrentMapInEpisodeIndex(), 0);
    g.maps->UnLockedNextEpisodeOrNextMap();
    EXPECT_EQ(MapLocks(*g.maps), "100|000|000");
    g.maps->currentMap = g.maps->mapList[7].get();
    // Map 7 is 2 * 3 + 1: episode 2, index 1.
    EXPECT_EQ(g.maps->GetCurrentMapInEpisode(), 2);
    EXPECT_EQ(g.maps->GetCurrentMapInEpisodeIndex(), 1);
}

}  // namespace
}  // namespace apex
