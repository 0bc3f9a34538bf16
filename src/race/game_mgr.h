#pragma once
// The process-wide race holder, created at boot: the race in progress, the start signal, the
// physics-step forwarding, pause and the HUD's camera and control switches, plus the state that
// outlives races (which garage screen opens next, races started, the control layout).
#include <cstdint>
#include <memory>

#include "race/game_controll.h"
#include "ui/back_panel.h"

namespace apex {

class GameMgr {
public:
    static inline GameMgr* Instance = nullptr;
    static inline BackPanel bp = BackPanel::Normal;  // not persisted; Normal at process start
    // The player's car is driven by its computer driver (--autoplay, "autopilot on").
    static inline bool autopilot = false;

    std::unique_ptr<GameControll> gameControll;
    int32_t playnum = 0;        // races started since the application started
    int32_t tgcount = 0;        // used by the main menu's promotion panel
    int32_t inputControll = 0;  // 0 tilt, 1 arrow buttons

    GameMgr() { Instance = this; }
    ~GameMgr() {
        if (Instance == this) Instance = nullptr;
    }
    GameMgr(const GameMgr&) = delete;
    GameMgr& operator=(const GameMgr&) = delete;

    void GameStart();
    void GameUpdate();
    // false pauses, true resumes.
    void GamePause(bool isPause);
    void SetCamera();
    void SetControll();
    // Hands the player's car to its driver or back to the player, mid-race too.
    void SetAutopilot(bool on);
};

}  // namespace apex
