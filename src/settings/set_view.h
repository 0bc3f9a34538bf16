#pragma once
// The settings screen of the garage: steering, camera view and the two volumes. Sliders act on
// the sound at once but are stored only when the screen closes.
#include <functional>

#include "platform/ui/button.h"
#include "ui/panel_base.h"

namespace apex {

class SetView : public PanelBase<SetView> {
    APEX_COMPONENT(SetView)
public:
    Ref<Button> btnClose, btnGray, btnArrow, btnInCar, btnOutCar;
    Ref<Slider> musicSlider, soundSlider;
    Ref<GameObject> imgNoSet0, imgNoSet1;

    // Lets the garage camera follow drags again; the garage screen plugs it in.
    static inline std::function<void()> resumeGarageCamera;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;

    void ShowSeting();
    void OnBtnControllChange(int type);
    void OnBtnCameraChange(int type);
    void MusicSliderValueChange(float f);
    void SoundSliderValueChange(float f);
    void OnBtnCloseClick();
    void CloseApply();

private:
    void PlaceControlMarker(int type);
    void PlaceCameraMarker(int type);
};

}  // namespace apex
