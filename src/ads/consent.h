#pragma once
// Finds out once whether the player is in the European Economic Area and, if so and no choice
// is stored yet, shows the consent dialog. Both flags live in the engine's preferences.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/routine/routine.h"

namespace apex {

class AndroidObject;
class Button;
class GameObject;

class ConsentAdmob : public Component {
    APEX_COMPONENT(ConsentAdmob)
public:
    static inline ConsentAdmob* consentAdmob = nullptr;
    static inline bool isLocationInEea = false;
    static inline bool isShowNonPersonalizedAdRequests = false;
    static inline std::shared_ptr<AndroidObject> adMobEUConsent;
    static constexpr const char* isLocationInEeaStr = "isLocationInEeaStr";
    static constexpr const char* isShowNonPersonalizedAdRequestsStr = "mShowNonPersonalizedAdRequestsStr";

    void OnEnable() override;
    void OnDestroy() override;
    void setIsLocationInEea(bool b);
    void setIsShowNonPersonalizedAdRequests(bool b);

    // A stored flag is true unless its text is exactly "false"; a missing key reads as false.
    static bool ReadFlag(const std::string& key);

private:
    void CheckConsent();
    Routine LocationRoutine();
};

class ConsentUI : public Component {
    APEX_COMPONENT(ConsentUI)
public:
    static inline ConsentUI* consentUI = nullptr;
    Ref<GameObject> consentObj;
    Ref<GameObject> closeObj;
    Ref<Button> btnYes, btnNo, btnAbout, btnClose;  // bound once when the dialog starts

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowConsent(bool bShow, bool bShowClose);
    void ConsentYes();
    void ConsentNo();
    void ConsentAbout();
    void ConsentClose();
};

}  // namespace apex
