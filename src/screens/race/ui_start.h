#pragma once
// The race intro: the level's name, description and three-star prize slide in over the
// fly-over, the screen dips to black, the start camera's three shots run with 3, 2, 1, and the
// start signal releases the cars. The component removes itself five seconds later.
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/routine/routine.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace apex {

class GamePlay;

class UIStart : public Component {
    APEX_COMPONENT(UIStart)
public:
    Ref<RectTransform> infoPos;
    Ref<Image> image;
    Ref<Text> txtName, txtDesc, txtPrice;
    Ref<RectTransform> img0, img1, img2;

    static constexpr float kSlideOut = 500;  // units left of infoPos the rows leave to

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDestroy() override;

    Routine StartGame();
    Routine ImageAlpha();
    Routine ImageAlphaBlack();
    Routine ImageAlphaa();

    // Where the intro is (tests and the console read it): the step in progress, 11 when done.
    int step() const { return step_; }

private:
    void Begin(GamePlay& gp);
    void SlideRows(float toX, const float (&delays)[3]);
    Routine Fade(Color from, Color to, float duration);
    bool started_ = false;
    bool begun_ = false;
    int step_ = 0;
};

}  // namespace apex
