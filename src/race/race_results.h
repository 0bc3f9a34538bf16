/*
 * Plain value types that carry a race's figures, with no logic beyond formatting a time and
 * working out two awards. An OverArgs owns its car rows and lap records, which its full
 * constructor takes by value and moves in. SetInfo then adds the times and awards; it reads the
 * star count, so it has to run after the stars are set.
 */
#pragma once
// What a race hands to the results screen: one record per player lap, one row per car, and the
// result of the race with its awards.
#include <string>
#include <vector>

#include "core/game_types.h"
#include "race/help.h"

namespace apex {

struct LapdateArgs {
    int lap = 0;
    float time = 0;
    int useNosNum = 0;
    int crashNum = 0;
    LapdateArgs() = default;
    LapdateArgs(int lap, float time, int uN, int cN) : lap(lap), time(time), useNosNum(uN), crashNum(cN) {}
};

struct OverRankInfoArgs {
    bool isPlayer = false;
    int rank = 0;
    std::string racername;
    std::string carname;
    CarLevel cl = CarLevel::C;
    float timer = 0;
    std::string time;
    int alllap = 0;
    bool filled = false;  // an entry no car landed on (two cars shared a rank) stays unfilled

    OverRankInfoArgs() = default;
    // Formats the time text from the timer and marks the row as filled; a default-built row has
    // neither.
    OverRankInfoArgs(int rank, std::string racername, CarLevel cl, std::string carname, float timer, bool isPlayer,
                     int alllap)
        : isPlayer(isPlayer),
          rank(rank),
          racername(std::move(racername)),
          carname(std::move(carname)),
          cl(cl),
          timer(timer),
          time(Help::FormatSeconds(timer)),
          alllap(alllap),
          filled(true) {}
    // The text does not follow the timer, so call this after changing the timer on an existing
    // row.
    void SetTime() { time = Help::FormatSeconds(timer); }
};

struct OverArgs {
    std::vector<OverRankInfoArgs> carsArgs;
    std::vector<LapdateArgs> lapdates;
    int rank = 0;
    int star = 0;
    bool winorlose = false;
    int fristPassAward = 0;
    int passAward = 0;
    bool hasBestTime = false;
    float besttime = 0;
    float time = 0;
    int record = 0;
    int currentmapid = 0;
    bool isExam = false;
    int examname = 0;
    int rewadMultiple = 1;

    OverArgs() = default;
    OverArgs(std::vector<OverRankInfoArgs> o, std::vector<LapdateArgs> l, int stars, int currentmapid, bool isExam,
             int examname, int rank, int rewadMultiple)
        : carsArgs(std::move(o)),
          lapdates(std::move(l)),
          rank(rank),
          star(stars),
          winorlose(stars != 0),
          currentmapid(currentmapid),
          isExam(isExam),
          examname(examname),
          rewadMultiple(rewadMultiple) {}
    // The first-pass award needs both no earlier best and at least one star: with 2 stars, no best
    // and a price of 500 it is 500, with 0 stars it is 0. A negative t grants the record award;
    // otherwise record keeps the value it had.
    void SetInfo(bool hasBest, float best, float t, int firstPrice, int recordAward) {
        hasBestTime = hasBest;
        besttime = best;
        time = t;
        fristPassAward = (!hasBest && star > 0) ? firstPrice : 0;
        if (t < 0) record = recordAward;
    }
};

}  // namespace apex
