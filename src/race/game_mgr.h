#pragma once
// The process-wide race holder, created at boot. For now it carries the state that outlives
// races: which garage screen opens next, how many races were started, the control layout.
#include <cstdint>

#include "ui/back_panel.h"

namespace apex {

class GameMgr {
public:
    static inline GameMgr* Instance = nullptr;
    static inline BackPanel bp = BackPanel::Normal;  // not persisted; Normal at process start

    int32_t playnum = 0;        // races started since the application started
    int32_t tgcount = 0;        // used by the main menu's promotion panel
    int32_t inputControll = 0;  // 0 tilt, 1 arrow buttons

    GameMgr() { Instance = this; }
    ~GameMgr() {
        if (Instance == this) Instance = nullptr;
    }
    GameMgr(const GameMgr&) = delete;
    GameMgr& operator=(const GameMgr&) = delete;
};

}  // namespace apex
