#pragma once
// A HUD marker that rides over a car on screen with its name, rank badge and distance.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace apex {

class UIFollowTarget : public Component {
    APEX_COMPONENT(UIFollowTarget)
public:
    Ref<Transform> target;
    Ref<Transform> player;
    Ref<RectTransform> imgRec;
    Vector3 offset{0, 2, 0};
    Ref<Text> txtRacerName, txtdis;
    Ref<Image> imgrank;
    std::vector<std::shared_ptr<Sprite>> sps;  // rank r shows entry r - 1
    Ref<Camera> mainCamera;
    float lerpSpeed = 2;
    bool showDis = true, showName = true, showRank = true;

    void Fields(FieldVisitor& v) override;
    void Update() override;

    void SetPlayer(Transform* t, Camera* camera);
    // The car to follow and the name shown for it (the race passes its racer's name).
    void SetTarget(Transform* car, const std::string& racername);
    void SetImgRank(int rank);

    // Where the marker heads for this frame in its parent's units; false when the target is
    // behind the camera (the marker hides rather than showing a mirrored ghost).
    bool ScreenGoal(Vector3& out) const;
};

}  // namespace apex
