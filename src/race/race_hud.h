#pragma once
// What the race writes to its HUD. The race panels (screens) implement these and register
// themselves; a race without a HUD (tests, tools) simply finds no instance and skips the writes.
#include <string>

namespace apex {

// Read-outs the race writes by name; the panel maps each to its widget.
enum class HudText { CurrentSpeed, Minute, Second, MilliSecond, Rank, CarsNum, Lap, NexteltminationTime };

class RaceInfoHud {
public:
    static inline RaceInfoHud* Instance = nullptr;
    virtual ~RaceInfoHud() = default;

    virtual void SetText(HudText which, const std::string& text) = 0;
    virtual void Show(int lap, int carNum, int lapNum) = 0;
    virtual void ShowLimitTime(float time) = 0;
    virtual void ShowNiXing() = 0;
    virtual void HideNiXing() = 0;
    virtual void ShowtxtOut(const std::string& str) = 0;
    virtual void ShowPlayerOutTime(const std::string& str) = 0;
    virtual void ShowRankChange(int rank) = 0;
    virtual void DestroySomeThing() = 0;
    virtual void ShowLapCounter() = 0;
    // Elimination mode set-up: the timer group shown, the out texts hidden, the timer at "15".
    virtual void PrepareWeedOut() = 0;
    virtual void SetNosTexts(const std::string& text) = 0;   // all three stock texts
    virtual void SetNosTimeFill(float fill) = 0;             // all three timer images
    virtual void SetFuelFill(float fill) = 0;
    virtual void ShowInfo(bool on) = 0;                      // the panel root
};

class RaceButtonsHud {
public:
    static inline RaceButtonsHud* Instance = nullptr;
    virtual ~RaceButtonsHud() = default;

    virtual void InitInGameScene() = 0;
    virtual void InitInGuideScene() {}  // the tutorial's gated bindings
    virtual void ShowPanel() = 0;  // also lets time run
    virtual void HidePanel() = 0;
    virtual void ActiveBtnNos() = 0;
    virtual void ActiveBntFull() = 0;
};

// The tutorial's guide panel, as the tutorial race needs it.
class RaceGuideHud {
public:
    static inline RaceGuideHud* Instance = nullptr;
    virtual ~RaceGuideHud() = default;
    virtual void ShowSelectControll() = 0;  // at "go": the player picks the steering layout
};

}  // namespace apex
