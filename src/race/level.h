#pragma once
// One track layout of a race scene: where the grid is, where a lap starts and ends.
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace apex {

class Level : public Component {
    APEX_COMPONENT(Level)
public:
    bool isForward = true;
    int startLap = 0;
    int startRank = 0;
    int showEndPos = 0;
    int currentRankWayPoint = 0;
    Ref<Transform> playerSpawnPoint;
    Ref<GameObject> Go;
    Ref<GameObject> fireStartPos;

    // Filled when the layout wakes: the children "StartPoint/0" to "StartPoint/7".
    std::vector<Ref<Transform>> aiSpawnPoint;
    Ref<GameObject> currentLAP;

    static constexpr int kGridSize = 8;

    void Fields(FieldVisitor& v) override {
        v("isForward", isForward);
        v("startLap", startLap);
        v("startRank", startRank);
        v("showEndPos", showEndPos);
        v("currentRankWayPoint", currentRankWayPoint);
        v("playerSpawnPoint", playerSpawnPoint);
        v("Go", Go);
        v("fireStartPos", fireStartPos);
    }
    void Awake() override;
    void OnEnable() override;

private:
    bool enabledOnce_ = false;
};

}  // namespace apex
