/*
 * Declares the level-selection panel, the tile component that represents one level, and a pointer
 * handler that holds a camera. A caller fills a tile through Init, passing the state to show and
 * an action that takes an int. MenuView opens the panel through ShowPanelSelectedMap when the
 * garage scene is entered for the map. While the exam image is active the back key presses
 * btnClose, and otherwise it presses btnBack. Rows rounds up, so seven tiles give (7 + 2) / 3 = 3
 * rows and zero tiles give 0.
 */
#pragma once
// The level selection: episodes down the side, the chosen episode's levels as tiles, the one-race
// boosts, and the exam that opens a locked episode.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/routine/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/panel_base.h"

namespace apex {

// Init takes the sprite, texts, star count and state flags as arguments, so the tile's interface
// needs no reference to MapView.
class MapSelelct : public Component, public IClick {
    APEX_COMPONENT(MapSelelct)
public:
    // A std::function starts out empty and throws when called in that state, so it has to be set
    // before it is invoked.
    std::function<void(int)> Click;
    // Init has a parameter of the same name that hides this field inside the method, so the field
    // must be written there as this->index.
    int32_t index = 0;
    Ref<Image> BG, mapSprite;
    std::vector<Ref<Image>> stars;
    Ref<Text> levelName, sceneName, txtBestTime;
    std::shared_ptr<Sprite> brightStar, darkStar, unlockedSp, lockedSp;
    Ref<GameObject> Locked, UnLocked;
    Ref<Button> btnClick;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void Init(int index, bool locked, bool played, int levelname, const std::shared_ptr<Sprite>& map,
              const std::string& modename, int starNum, const std::string& bestTime, std::function<void(int)> action);
    void OnClick() override;
};

class TouchMap : public Component, public IPointerHandler {
    APEX_COMPONENT(TouchMap)
public:
    Ref<Camera> MainCamera;
    Vector2 lastPos, downPos;
    float timer = 0;
    bool isDown = false;
    // Only the camera is handed to the visitor; the positions, timer and flag are run-time state.
    void Fields(FieldVisitor& v) override { v("MainCamera", MainCamera); }
    void Update() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    std::optional<Vector2> PressPoint() const override;
};

// Other screens reach the panel through MapView::Instance and test it for null first, since the
// panel may not exist.
class MapView : public PanelBase<MapView> {
    APEX_COMPONENT(MapView)
public:
    Ref<Button> btnBack, btnGetDiamond, btnGetCoins, btnNext, btnPlay, btnExam, btnClose;
    // The boosts have two sets of buttons, this one for videos and the next for currency, in line
    // with the video flag of OnBoost.
    Ref<Button> btnDoubleRewardForAd, btnFreeNosForAd, btnUpCarForAd, btnDoubleNosTimeForAd;
    Ref<Button> btnDoubleRewardForCoins, btnFreeNosForDia, btnUpCarForCoins, btnDoubleNosTimeForCoins;
    Ref<Image> imgActiveDoubleCoins, imgFreeNos, imgUpCar, imgDoubleNosTime;
    Ref<Image> imgGameConfig;
    std::vector<Ref<Button>> btnEpisodes;
    std::vector<Ref<Text>> txtEpisodeNames;
    std::vector<Ref<Image>> imgEpisodeLocked;
    Ref<Image> imgCurrentEpisode;
    Ref<Transform> mapContainer;
    Ref<Text> txtEpisodeName;
    Ref<Image> imgLevelCotiner;
    Ref<RectTransform> levelContainer;
    Ref<GameObject> selectMap;
    std::vector<Ref<GameObject>> mapList;
    Ref<Image> imgCurrentMap;
    std::vector<std::shared_ptr<Sprite>> mapSprites;
    Ref<Image> imgExam, imgExamMap;
    std::vector<std::shared_ptr<Sprite>> examMapSprites;
    Ref<Text> txtExamName, txtLevelName, txtExemDes, txtDes;
    Ref<Image> imgPrize;
    Ref<Text> txtPrize;
    std::shared_ptr<Sprite> coin, diamond;
    Ref<Text> txtPlayerCoins, txtPlayerTickets;
    Ref<GameObject> carContatiner;
    Ref<GameObject> Load;
    int32_t episodeIndex = 0;

    static constexpr float kRowHeight = 110;
    static constexpr int kBoostPrice = 3000, kFreeNosDiamonds = 10, kFreeNos = 3;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void Start() override;

    void ShowPanel();
    void ShowPanelSelectedMap();
    void HidePanel();
    void MapClick(int id);
    void OnBtnBackClick();
    void OnBtnEpisodeClick(int i);
    void UpdateExamInfo(int i);
    void HideExamInfo();
    void OnBtnExamClick();
    void ShowSelectGameMaps(int e);
    void ShowGameConfig();
    void UpdateGameConfig();
    void LoadGame();
    // Boost k: 0 double reward, 1 free nitro, 2 car at maximum, 3 double nitro time.
    void OnBoost(int k, bool video);
    void UpdateCounters();

    // Rows of three tiles; a part-filled row counts.
    static int Rows(int tiles) { return (tiles + 2) / 3; }
    bool BoostOpen() const;

private:
    void GrantBoost(int k);
    void PlaceMarker(Image* marker, GameObject* on);
    Routine FirstRun();
    Routine ScrollEpisodes();
    Routine BuildTilesLater(int e, float delay);
    Routine ScrollTilesLater();
    Routine ShowBoostsLater();
    Routine HideExamLater();
    RoutineHandle build_;
};

}  // namespace apex
