#pragma once
// What the pause and results screens share: their words (ids of the dynamic text sheet written by
// tools/make_sheets.py), the race's audio sources, the free-nitro payout.
#include <string>

#include "ui/text_luanger_manager.h"

namespace apex {

struct RaceScreenText {
    static constexpr int OutOfNitro = 6200;
    static constexpr int LapRow = 6207;     // "Lap{0}"
    static constexpr int LapCounts = 6208;  // "N2O used {0},Crash {1}"
    static constexpr int TotalLine = 6209;  // "Total   {0}"
    static constexpr int Pass = 6210;
    static constexpr int Fail = 6211;
    static constexpr int GotNos = 6212;  // "Get 3 Nos"
    static constexpr int Won = 6213;
    static constexpr int Lost = 6214;

    static std::string Get(int id) { return TextLuangerManager::GetStringById(id); }
    static std::string Tag(TextTag tag) { return TextLuangerManager::GetStringByTag(tag); }
};

// Every audio source of the race scene and of the objects kept across scenes (the music).
struct RaceAudio {
    // `except` keeps one source as it is.
    static void SetAllEnabled(bool on, const class AudioSource* except = nullptr);
    // Enables every source and starts each looping one again from the start of its clip.
    static void EnableAllAndRestartLoops();
};

// What a free-nitro video pays, from any race screen: 3 charges, a toast, the HUD's stock. It is
// the player's once the video paid, whether or not the screen that asked still exists.
void GiveFreeNos();

}  // namespace apex
