/*
 * Connects the settings panel's buttons and sliders to SetManager. Opening the panel copies the
 * stored values into the markers and sliders; a button press stores its choice and moves the
 * marker at once. Dragging a slider changes the volume of a live audio source, and closing the
 * panel sends the final slider values through SetManager to be stored.
 */
#include "settings/set_view.h"

#include "audio/music_name.h"
#include "audio/sound_manager.h"
#include "settings/set.h"
#include "settings/set_manager.h"
#include "ui/ui_sound.h"

namespace apex {
namespace {
// Lays the marker over `target`.
void PlaceOn(GameObject* marker, Button* target) {
    if (marker && target) marker->transform()->SetPosition(target->transform()->position());
}
}  // namespace

void SetView::Fields(FieldVisitor& v) {
    PanelBase<SetView>::Fields(v);
    v("btnClose", btnClose);
    v("btnGray", btnGray);
    v("btnArrow", btnArrow);
    v("btnInCar", btnInCar);
    v("btnOutCar", btnOutCar);
    v("musicSlider", musicSlider);
    v("soundSlider", soundSlider);
    v("imgNoSet0", imgNoSet0);
    v("imgNoSet1", imgNoSet1);
    v("btnQualities", btnQualities);
    v("imgNoSet2", imgNoSet2);
}

void SetView::OnCreate() {
    PanelBase<SetView>::OnCreate();
    RegisterBtn(btnClose, RegisterNull([this] { OnBtnCloseClick(); }));
    // The number given with each button is the value its handler receives: steering 0 for btnGray
    // and 1 for btnArrow, camera 0 for btnInCar and 1 for btnOutCar.
    RegisterBtn(btnGray, RegisterNum([this](int n) { OnBtnControllChange(n); }), 0);
    RegisterBtn(btnArrow, RegisterNum([this](int n) { OnBtnControllChange(n); }), 1);
    RegisterBtn(btnInCar, RegisterNum([this](int n) { OnBtnCameraChange(n); }), 0);
    RegisterBtn(btnOutCar, RegisterNum([this](int n) { OnBtnCameraChange(n); }), 1);
    // Button order sets the quality: index 0 sends -1 (auto) and index 3 sends 2, so the list must
    // run from auto upwards.
    for (size_t i = 0; i < btnQualities.size(); ++i)
        RegisterBtn(btnQualities[i], RegisterNum([this](int q) { OnBtnQualityChange(q); }),
                    Set::kGraphicsAuto + static_cast<int>(i));
    if (Slider* s = musicSlider.get()) s->onValueChanged.AddListener([this](float f) { MusicSliderValueChange(f); });
    if (Slider* s = soundSlider.get()) s->onValueChanged.AddListener([this](float f) { SoundSliderValueChange(f); });
}

// SetManager must already exist, since its values fill the panel.
void SetView::ShowSeting() {
    UISound::Play(MusicName::confirm);
    Show();
    SetManager* sm = SetManager::Instance;
    PlaceControlMarker(sm->ControlType());
    PlaceCameraMarker(sm->CameraType());
    PlaceQualityMarker(sm->GraphicsQuality());
    if (Slider* s = musicSlider.get()) s->SetValue(sm->MusicVolume());
    if (Slider* s = soundSlider.get()) s->SetValue(sm->SoundVolume());
}

// This marker goes on the button of the other choice: type 0 is sent by btnGray, and the marker
// then lies on btnArrow. Any other type leaves it where it is.
void SetView::PlaceControlMarker(int type) {
    if (type == 1)
        PlaceOn(imgNoSet0.get(), btnGray.get());
    else if (type == 0)
        PlaceOn(imgNoSet0.get(), btnArrow.get());
}

// Works like the steering marker: type 0 comes from btnInCar and puts the marker on btnOutCar.
void SetView::PlaceCameraMarker(int type) {
    if (type == 1)
        PlaceOn(imgNoSet1.get(), btnInCar.get());
    else if (type == 0)
        PlaceOn(imgNoSet1.get(), btnOutCar.get());
}

void SetView::PlaceQualityMarker(int quality) {
    // Undoes the offset used at registration, so -1 gives index 0 and 2 gives index 3. A quality
    // with no button leaves the marker in place.
    const int i = quality - Set::kGraphicsAuto;
    if (i >= 0 && i < static_cast<int>(btnQualities.size())) PlaceOn(imgNoSet2.get(), btnQualities[i].get());
}

void SetView::OnBtnQualityChange(int quality) {
    UISound::Play(MusicName::confirm);
    SetManager::Instance->GraphicsQuality(quality);
    PlaceQualityMarker(quality);
}

void SetView::OnBtnControllChange(int type) {
    UISound::Play(MusicName::confirm);
    SetManager::Instance->ControlType(type);
    PlaceControlMarker(type);
}

void SetView::OnBtnCameraChange(int type) {
    UISound::Play(MusicName::confirm);
    SetManager::Instance->CameraType(type);
    PlaceCameraMarker(type);
}

// Goes straight to the music source and bypasses SetManager, so a drag does not write to the
// preferences at every movement.
void SetView::MusicSliderValueChange(float f) {
    if (SoundManager* sm = SoundManager::Instance)
        if (AudioSource* s = sm->musicAudioCSource.get()) s->SetVolume(f);
}

// The button source stands for the sound effects while dragging; the full sound level is set in
// CloseApply.
void SetView::SoundSliderValueChange(float f) {
    if (SoundManager* sm = SoundManager::Instance)
        if (AudioSource* s = sm->btnAudioSource.get()) s->SetVolume(f);
}

void SetView::OnBtnCloseClick() {
    UISound::Play(MusicName::confirm);
    Hide();
    CloseApply();
    // Runs last, once the panel is hidden and the volumes are stored; it may be unset.
    if (resumeGarageCamera) resumeGarageCamera();
}

// Passes the slider positions to SetManager, which both stores and applies them. A missing slider
// leaves its stored volume unchanged.
void SetView::CloseApply() {
    UISound::Play(MusicName::confirm);
    SetManager* sm = SetManager::Instance;
    if (Slider* s = soundSlider.get()) sm->SoundVolume(s->value());
    if (Slider* s = musicSlider.get()) sm->MusicVolume(s->value());
}

}  // namespace apex
