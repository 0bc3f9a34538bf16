/*
 * Collects the clip names into lists that are built on the first call and then shared by
 * reference. A new constant in the header does not appear in a list until it is added here by
 * hand.
 */
#include "audio/music_name.h"

namespace apex {

const std::vector<std::string>& MusicName::All() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v = {
            BGMName0, begin,     unlock,    click,     ClockTicking, open,       lottery,      start,     car,
            result,   engine,    racerout,  confirm,   eat,          smallnos,   bignos,       paint,     upgrade,
            go1,      go4,       wrong,     lucky,     count,        timeout,    reward,       fail,      gogogo,
            perfect,  voice_hey, voice_uoh, voice_ola, voice_wow,    voice_yaho, voice_yahaho, voice_yeah};
        // Appends "BGM1" to "BGM4"; "BGM0" already stands at the head of the list.
        for (int i = 1; i <= kRaceTracks; ++i) v.push_back(RaceBGM(i));
        return v;
    }();
    return all;
}

const std::vector<std::string>& CrashClipName::All() {
    static const std::vector<std::string> all = {metal, wood, roadBlock, carOrWall, skid};
    return all;
}

}  // namespace apex
