/*
 * Declares the menu and three smaller panels as scene components whose public Ref fields hold
 * their widgets, handed over by name through each class's Fields override. Three of them build on
 * PanelBase, which is parameterised by the class itself, and hook in at OnCreate. The rate prompt
 * is a bare Component that hooks in at Awake. MenuView also declares routines, so part of its work
 * can spread over several frames.
 */
#pragma once
// The garage scene's entry screen and its small companions: the exit confirmation, the
// cross-promotion panel and the rate prompt.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/app_events.h"
#include "platform/routine/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "rewards/sign.h"
#include "screens/menu/drag_camera.h"
#include "ui/message_window.h"
#include "ui/panel_base.h"

namespace apex {

class MenuView : public PanelBase<MenuView> {
    APEX_COMPONENT(MenuView)
public:
    Ref<Button> btnMore, btnPlay, btnExit, btnOpenWeb, btnShare, btnRate, btnSelecteLanguage;
    Ref<Button> btnGuide;         // the tutorial race
    Ref<GameObject> imgGuideNew;  // its "new" badge, until the tutorial is done
    Ref<Button> btnLgGerman, btnLgFrench, btnLgSpainish, btnLgArabic, btnLgRussian, btnLgPortuguese, btnLgJapanese,
        btnLgKorean, btnLgEnglish;
    Ref<Image> imgCurrentLanguage, imgLanguages;
    Ref<Text> txtTapToPlay;
    Ref<MessageWindow> messageWindow;
    Ref<Sign> sign;
    Ref<DragCamera> dragCamera;
    Ref<Transform> carpos;
    Ref<GameObject> carclone;
    std::string webAddress;  // the maker's page, opened by btnOpenWeb

    // This is 16/9. A 1024x768 screen, at 1.33, lies below it and a 2400x1080 one, at 2.22, above.
    static constexpr float kWideRatio = 1.7777778f;
    // An opaque mid grey, 109/255 in each colour channel.
    static inline const Color kSelectedFlag{0.42745098f, 0.42745098f, 0.42745098f, 1};

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Start() override;

    void ShowPanel();
    void HidePanel();
    void OnBtnPlayClick();
    void OnBtnGuideClick();
    void Update() override;
    void OnBtnExitClick();
    void OnBtnMoreClick();
    void OnBtnSelecteLanguageClick();
    void ChangeLanguage(LanguageType lt);
    void UpdateImgLanguage();

    // 0 (follow the width) below 16:9, else 1 (follow the height).
    static float MatchFor(int width, int height);
    Button* LanguageButton(LanguageType lt) const;

private:
    AppEvents::Subscription backKey_;  // the garage scene's back key, while its menu lives
    void ApplyLanguage(LanguageType lt);
    // Routine bodies can wait between steps, so code after a wait must allow for state that
    // changed meanwhile.
    Routine PlayLater();
    Routine UnlockPlay();
    Routine ToGarage(float delay);
    Routine ToMap();
};

class ShareView : public PanelBase<ShareView> {
    APEX_COMPONENT(ShareView)
public:
    Ref<Button> btnClose, btnYes, btnNo;
    Ref<Text> txtTitle;
    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void ShowPanel();
    void HidePanel();
    void ShowPanelAndMore();
    void ShowYesNo();
    void HideYesNo();
};

class PopularizeView : public PanelBase<PopularizeView> {
    APEX_COMPONENT(PopularizeView)
public:
    Ref<Button> btnClose, btnGame3;
    Ref<Text> txtTgName;
    Ref<Image> TGIcon, TGXc;
    int32_t index = 0;
    std::vector<std::shared_ptr<Sprite>> icons, xcs;
    std::vector<std::string> tgNane;
    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void ShowPanel();
    // Overrides the base's virtual Hide, so a hide requested through PanelBase also lands here.
    // ShareView's HidePanel is a separate name and gets no such call.
    void Hide() override;
    void OnBtnGame3Click() {}
};

class RatePanel : public Component {
    APEX_COMPONENT(RatePanel)
public:
    Ref<Button> btnRate, btnCanel;
    // The strings are the keys the visitor sees, so they must keep the members' spelling,
    // "btnCanel" included, wherever data refers to them.
    void Fields(FieldVisitor& v) override {
        v("btnRate", btnRate);
        v("btnCanel", btnCanel);
    }
    void Awake() override;
};

}  // namespace apex
