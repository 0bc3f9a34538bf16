#pragma once
// The race scene's own component: picks the layout, has the race built and forwards the physics
// steps and every second rendered frame to it.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace apex {

class Level;
class RankWaypointsContainer;
class AIWaypointsContainer;
class CubeMap;
class CameraLookScene;
class CameraStartAni;
class Map;

class GamePlay : public Component {
    APEX_COMPONENT(GamePlay)
public:
    static inline GamePlay* Instance = nullptr;
    bool guideScene = false;
    Ref<Level> currentLevel;
    std::vector<Ref<Level>> levels;  // by layout index (the level's levelindex)
    Ref<RankWaypointsContainer> rankWay;
    std::vector<Ref<AIWaypointsContainer>> aiways;
    std::shared_ptr<CubeMap> cm;
    Ref<GameObject> startBanner, finishBanner, lap2Banner, lap3Banner;
    Ref<CameraLookScene> cls;  // the fly-over
    Ref<CameraStartAni> csa;   // the start camera template; its copy once the race is built

    // The race intro takes over the start when it is there: it gets the built race and calls
    // GameMgr::GameStart at its "go". Without it the race starts after its first frame.
    static inline std::function<void(GamePlay&)> intro;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void Update() override;

    void StartGame();
    // The start camera's three shots over the player's grid slot.
    void StarGame();
    // The level row raced here: the selected one, or the tutorial's in the tutorial scene.
    Map* RacedMap() const;
    void CrateobjInGO(GameObject* banner);

    // The layouts, rank waypoints and AI paths of the active scene, gathered in scene order.
    void FindTrackPieces();

private:
    bool startPending_ = false;
    long builtFrame_ = 0;
};

}  // namespace apex
