#pragma once
// An opponent's name tag, drawn on the screen under the HUD. It stands over its anchor (the
// label holder over the car, which the race camera turns to the viewer and scales with
// distance) at the size a board of the holder's scale would have from the camera, and it hides
// while the car is behind the camera or far away. Where tags would overlap, the nearer car's
// tag wins: a farther one moves up above it, or hides when there is no room.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace apex {

class FloatingLabel : public Component {
    APEX_COMPONENT(FloatingLabel)
public:
    Ref<Transform> anchor;                   // the label holder over the car
    Ref<RectTransform> label;                // the tag drawn over it; hidden with it
    Ref<Text> nameText, rankText;            // the tag widens to the name; the leader's position shows in gold
    Ref<Camera> mainCamera;                  // the race camera when unset
    float referenceDistance = 20;            // a holder of scale 1 this far away draws the tag at its authored size
    float minScale = 0.6f, maxScale = 1.2f;  // near cars would cover the road, far ones become unreadable
    float maxDistance = 150;                 // farther tags are hidden
    bool hideBehindScenery = true;           // track and scenery between the camera and the holder hide the tag
    float padding = 24;                      // room around the name inside the tag
    Color rankColor{0.957f, 0.969f, 1, 1};
    Color leaderColor{1, 0.788f, 0.2f, 1};

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    struct Placement {
        bool visible = false;
        Vector3 position;  // the tag's bottom centre in its parent's units
        float scale = 1;
        float depth = 0;  // distance in front of the camera
    };
    // Where the tag of this label alone would go this frame; slot spreads the labels' sight-line
    // checks over the frames.
    Placement Place(int slot = 0);
    static constexpr int kOcclusionFrames = 3;  // a sight line stays good this many frames
    Camera* ViewCamera() const;
    // Places every shown tag for this frame, nearer cars first (run once a frame).
    static void Arrange();

private:
    void FitName();
    void Apply(const Placement& p);
    std::string fitted_;
    bool fittedOnce_ = false;
    bool occluded_ = false;
    long occlusionFrame_ = -1;  // when the sight line was last checked
    static inline std::vector<FloatingLabel*> live_;
    static inline long arrangedFrame_ = -1;
};

}  // namespace apex
