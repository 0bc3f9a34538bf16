#pragma once
// The loading screen: the level's name, description, reward and a driving hint while its race
// scene loads in the background; the bar never runs ahead of the load.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace apex {

class LoadImg : public Component {
    APEX_COMPONENT(LoadImg)
public:
    std::shared_ptr<AsyncOperation> asyncOperation;
    Ref<Image> imgload;
    Ref<Text> txtName, txtDesc, txtPrice, txtTs, txtJindu;
    int32_t mProgress = 0;
    int32_t mCur = 0;
    bool loading = false;

    static constexpr int kFirstHint = 58, kLastHint = 68;

    void Fields(FieldVisitor& v) override {
        v("imgload", imgload);
        v("txtName", txtName);
        v("txtDesc", txtDesc);
        v("txtPrice", txtPrice);
        v("txtTs", txtTs);
        v("txtJindu", txtJindu);
    }
    void Start() override;
    void Update() override;

    // The load's progress in percent; the loader's hold at 0.9 counts as done.
    static int ReportedPercent(float progress);

private:
    bool failed_ = false;
};

// Keeps its object across scene changes; a second one removes itself.
class LoadLevelUnDestroy : public Component {
    APEX_COMPONENT(LoadLevelUnDestroy)
public:
    static inline GameObject* Instance = nullptr;
    void Awake() override;
};

}  // namespace apex
