#pragma once
// The settings screen of the garage: steering, camera view and the two volumes. Sliders act on
// the sound at once but are stored only when the screen closes.
#include <functional>
#include <vector>

#include "platform/ui/button.h"
#include "ui/panel_base.h"

namespace apex {

class SetView : public PanelBase<SetView> {
    APEX_COMPONENT(SetView)
public:
    Ref<Button> btnClose, btnGray, btnArrow, btnInCar, btnOutCar;
    Ref<Slider> musicSlider, soundSlider;
    Ref<GameObject> imgNoSet0, imgNoSet1;
    // Graphics quality: automatic, low, medium, high; its marker sits on the chosen one.
    std::vector<Ref<Button>> btnQualities;
    Ref<GameObject> imgNoSet2;

    // Lets the garage camera follow drags again; the garage screen plugs it in.
    static inline std::function<void()> resumeGarageCamera;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;

    void ShowSeting();
    void OnBtnControllChange(int type);
    void OnBtnCameraChange(int type);
    // -1 automatic, else the fixed level 0..2.
    void OnBtnQualityChange(int quality);
    void MusicSliderValueChange(float f);
    void SoundSliderValueChange(float f);
    void OnBtnCloseClick();
    void CloseApply();

private:
    void PlaceControlMarker(int type);
    void PlaceCameraMarker(int type);
    void PlaceQualityMarker(int quality);
};

}  // namespace apex
