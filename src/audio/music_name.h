/*
 * Gives the sound code fixed names for clips, so that callers do not repeat string literals.
 * SoundManager puts its ResDir in front of a name and asks ResManager for the resulting path, so
 * the names here carry no base folder of their own. The All functions return the same names as
 * lists.
 */
#pragma once
// Names of the game's clips below SoundManager::ResDir.
#include <string>
#include <vector>

namespace apex {

// The constants are C strings: comparing two with == compares pointers, so convert one to
// std::string to compare the text.
struct MusicName {
    // The track SoundManager::Init starts when sound is not muted. It is separate from the
    // numbered race tracks.
    static constexpr const char* BGMName0 = "BGM0";
    static constexpr const char* begin = "begin";
    static constexpr const char* unlock = "unlock";
    static constexpr const char* click = "click";
    static constexpr const char* ClockTicking = "ClockTicking";
    static constexpr const char* open = "open";
    static constexpr const char* lottery = "lottery";
    static constexpr const char* start = "start";
    static constexpr const char* car = "car";
    static constexpr const char* result = "result";
    static constexpr const char* engine = "engine";
    static constexpr const char* racerout = "racerout";
    static constexpr const char* confirm = "confirm";
    static constexpr const char* eat = "eat";
    static constexpr const char* smallnos = "smallnos";
    static constexpr const char* bignos = "bignos";
    static constexpr const char* paint = "paint";
    static constexpr const char* upgrade = "upgrade";
    static constexpr const char* go1 = "go1";
    static constexpr const char* go4 = "go4";
    static constexpr const char* wrong = "wrong";
    static constexpr const char* lucky = "lucky";
    static constexpr const char* count = "count";
    static constexpr const char* timeout = "timeout";
    static constexpr const char* reward = "reward";
    static constexpr const char* fail = "fail";
    // From here on the text differs from the constant's name, because these clips sit in a
    // "voice/" subfolder. The slash is part of the name and ends up in the path that is loaded.
    static constexpr const char* gogogo = "voice/gogogo";
    static constexpr const char* perfect = "voice/perfect";
    static constexpr const char* voice_hey = "voice/voice_hey";
    static constexpr const char* voice_uoh = "voice/voice_uoh";
    static constexpr const char* voice_ola = "voice/voice_ola";
    static constexpr const char* voice_wow = "voice/voice_wow";
    static constexpr const char* voice_yaho = "voice/voice_yaho";
    static constexpr const char* voice_yahaho = "voice/voice_yahaho";
    static constexpr const char* voice_yeah = "voice/voice_yeah";

    // Race music: "BGM" and a number from 1 to 4.
    static constexpr int kRaceTracks = 4;
    // The range is not checked, so the caller keeps n between 1 and kRaceTracks. RaceBGM(2) gives
    // "BGM2", while RaceBGM(0) would give the text of BGMName0.
    static std::string RaceBGM(int n) { return "BGM" + std::to_string(n); }

    // Every name above, the race tracks included.
    static const std::vector<std::string>& All();
};

// Clips the player car's crashes use, by what was hit.
struct CrashClipName {
    static constexpr const char* metal = "crash/metal";          // iron posts ("Tie")
    static constexpr const char* wood = "crash/wood";            // wooden obstacles ("Mutou")
    static constexpr const char* roadBlock = "crash/roadblock";  // road blocks ("LuZhang")
    static constexpr const char* carOrWall = "crash/car";        // other cars and walls
    // Unlike the four impact clips, this one lies directly below ResDir and not in "crash/".
    static constexpr const char* skid = "skid";                  // tyre slide loop
    static const std::vector<std::string>& All();
};

}  // namespace apex
