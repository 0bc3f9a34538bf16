#pragma once
// One race: the cars, their ranking and laps, the clocks, the player's boosts, the end of the
// race by its mode's rule and the result it settles into. Built by GamePlay when the race scene
// starts, owned by GameMgr until the scene is left.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/background_pause.h"
#include "core/game_types.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "race/race_results.h"

namespace apex {

class AICarController;
class AIWaypointsContainer;
class RadialBlur;
class Transform;
class VehicleController;
class Map;

class GameControll {
public:
    GameControll();
    virtual ~GameControll() = default;
    GameControll(const GameControll&) = delete;
    GameControll& operator=(const GameControll&) = delete;

    bool over = false;
    bool start = false;
    int star = 0;

    // The player's boosts.
    bool useFull = false, usefulltime = false, usenostime = false;
    float fullTime = 0, nosTime = 0;
    int decliningrate = 0;
    float cameraMaxFov = 60, t = 0;
    Ref<RadialBlur> fbp;  // the boost blur on the chase camera
    Vector3 temp2;
    int useNosNum = 0, collisionNum = 0;

    float time = 0;  // current lap
    int minute = 0, second = 0;
    float millisecond = 0, alltime = 0;
    float txtUpdateTimer = 0;
    int rankTemp = 0, lapTemp = 0;
    std::vector<LapdateArgs> lapdates;
    float lastPlyaAuidoTime = 0;
    std::vector<std::string> rank_UpMusicName{"voice/voice_yeah", "voice/voice_wow"};
    std::vector<std::string> rank_DownMusicName{"voice/voice_hey", "voice/voice_ola", "voice/voice_uoh"};
    std::vector<std::string> small_NosMusicName{"voice/voice_yaho", "voice/perfect"};
    std::vector<std::string> big_NosMusicName{"voice/voice_yaho", "voice/voice_yahaho", "voice/gogogo"};
    float probability0 = 75, probability1 = 75, probability2 = 75;
    float tempFulltime = 6;

    VehicleController* playerCarControll = nullptr;
    AICarController* playerAICarControll = nullptr;
    std::vector<AICarController*> cars;        // opponents in grid order, the player last
    std::vector<AICarController*> activeCars;  // still racing
    bool fireactive = false, cratelap2 = false, cratelap3 = false, cratefinsih = false;
    float checkDirTime = 0;
    bool nixing = false;
    float nixingTimer = 0;
    const std::string m = ":";
    const int mm = 2, mmm = 3;  // digits of the "00" and "000" formats

    OverArgs overArgs;  // the settled result, once `over`

    static std::unique_ptr<GameControll> CreateControl(bool guideScene, GameMode gm);
    virtual const char* ModeName() const = 0;

    virtual void GameStart(const std::vector<AIWaypointsContainer*>& points,
                           const std::vector<Transform*>& aiSpawnPoint);
    virtual void LoadMaps();
    virtual void GameRacing();
    virtual void GameOver();
    virtual void GameFrame();
    virtual OverArgs Settlement();
    virtual void CalculateStar(int rank) { (void)rank; }
    virtual void CalculateAndUpdateTime();

    void InitPlayer();
    void AddFull(int ft);
    void CalcuCarsDisAndRank();
    void UpdateRankAndLapView();
    void PassCurrentMap();
    void PlayerUseFull();
    void UseFullInGuide() {}
    void UseNosInGame();
    virtual void UseFullInGame();
    void CheckDir();
    void AiNos();
    void BtnNOSFULL_Set();
    // Opponent clocks: every car whose clock runs adds the step.
    void AdvanceCarClocks(float dt);

    // The race hooks other layers subscribe to (pause and results screens, cameras, tests).
    static inline std::vector<std::function<void(GameControll&)>> onLoaded;
    static inline std::vector<std::function<void(GameControll&, const OverArgs&)>> onGameOver;
    // No nitro charge left when the player pressed for one: the pause screen offers some.
    static inline std::function<void()> onNeedNos;
    // The app went to the background while this race runs: how the race is paused (the pause
    // screen, as its button). Not called before the start signal or once the race is over.
    static inline std::function<void()> onBackground;

    // The level being raced, fixed when the race is built (unlocking moves the current level on).
    Map* map() const { return map_; }

protected:
    Map* map_ = nullptr;
    BackgroundPause backgroundPause_{[this] { PauseForBackground(); }};
    void PauseForBackground();
    int lapCount() const;
    // The player's car from the current car's template on the layout's player slot, following
    // the first AI path; then every car of `cars` lined up on the ranking waypoints.
    void SpawnPlayer(const std::vector<AIWaypointsContainer*>& points);
    void LineUp();
    // Hands the player's car to the chase camera in the view the settings ask for.
    void FollowPlayerCar();
    void ClockTexts(bool secondTicked, bool minuteTicked);
    void FastTexts(float dt);
    // Truncated, not rounded: 0.996 s must not read "100".
    std::string HundredthsText() const;
    void RecordStars();
};

class GC_Classics : public GameControll {
public:
    GC_Classics();
    const char* ModeName() const override { return "Classics"; }
    void CalculateStar(int rank) override;
};

class GC_LimitTime : public GameControll {
public:
    GC_LimitTime();
    float passTime = 0;
    const char* ModeName() const override { return "LimitTime"; }
    void CalculateStar(int rank) override;
};

class GC_WeedOut : public GameControll {
public:
    GC_WeedOut();
    int weedOutTimer = 0;
    static constexpr int kInterval = 15;
    const char* ModeName() const override { return "WeedOut"; }
    void CalculateStar(int rank) override;
    void CalculateAndUpdateTime() override;
    OverArgs Settlement() override;
    void WeekOut();
};

class GC_Exam : public GameControll {
public:
    GC_Exam();
    const char* ModeName() const override { return "Exam"; }
    void CalculateStar(int rank) override;
};

// The tutorial's race: the player alone, no settlement, no results screen, no nitro burnt; the
// guided steps run on the HUD. Completing the laps records the tutorial as done and goes back
// to the garage.
class GC_Guide : public GameControll {
public:
    GC_Guide();
    ~GC_Guide() override;
    const char* ModeName() const override { return "Guide"; }
    void GameStart(const std::vector<AIWaypointsContainer*>& points,
                   const std::vector<Transform*>& aiSpawnPoint) override;
    void LoadMaps() override;
    void GameRacing() override;
    void GameOver() override;
    void CalculateStar(int rank) override;
    // The tutorial teaches the button; it burns no charge. The keyboard's and controller's nitro
    // reach the lesson through the hook.
    void UseFullInGame() override {
        if (onFullPressed) onFullPressed();
    }
    static inline std::function<void()> onFullPressed;
    // The level row the tutorial takes its laps from: the first level, whatever is selected.
    static Map* TutorialMap();
};

}  // namespace apex
