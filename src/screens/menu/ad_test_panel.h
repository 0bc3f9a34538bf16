#pragma once
// Developer panel of test builds (--test-build, or the advert configuration's debug flag): a
// load and a show button per advert kind, and the SDK notices as they arrive.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace apex {

class AdTestPanel : public Component {
    APEX_COMPONENT(AdTestPanel)
public:
    // Kinds in button order.
    enum Kind { Reward = 0, FullScreen, Interstitial, Banner, Feed, kKinds };
    static constexpr int kNoticeLines = 12;

    Ref<Button> btnToggle;
    Ref<GameObject> panel;
    std::vector<Ref<Button>> btnLoad, btnShow;
    Ref<Text> txtNotices;

    void Fields(FieldVisitor& v) override {
        v("btnToggle", btnToggle);
        v("panel", panel);
        v("btnLoad", btnLoad);
        v("btnShow", btnShow);
        v("txtNotices", txtNotices);
    }
    void Start() override;
    void Update() override;

    // Whether this run shows the panel.
    static bool Wanted();
    void Load(int kind);
    void ShowAd(int kind);
};

}  // namespace apex
