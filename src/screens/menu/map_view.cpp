/*
 * Runs the level selection: episodes in a list, their levels as tiles, an exam popup for locked
 * episodes and a boost panel before the race. Choosing an episode sets episodeIndex and schedules
 * a delayed tile build through build_; choosing a tile only sets MapManager::currentMap, and the
 * play button or a paid exam then calls LoadGame. Boosts are recorded in the shared GameConfig,
 * from which the panel redraws its marks. TouchMap is separate: it turns short taps into clicks on
 * objects hit by a camera ray.
 */
#include "screens/menu/map_view.h"

#include <algorithm>

#include "ads/app_manager.h"
#include "audio/music_name.h"
#include "core/game_context.h"
#include "core/player_manager.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/scene_io/scene_io.h"
#include "progression/map_manager.h"
#include "screens/menu/cars_view.h"
#include "screens/menu/menu_common.h"
#include "ui/message_window.h"
#include "ui/text_luanger_manager.h"
#include "ui/ui_animation.h"

namespace apex {

namespace {
GameConfig* Config() {
    GameContext* ctx = GameContext::gameContext;
    return ctx ? ctx->gameConfig.get() : nullptr;
}
// Returns null for a missing manager or an index out of range, so callers may pass button numbers
// and a stale episodeIndex unchecked as long as they test the result.
Episode* EpisodeAt(int i) {
    MapManager* mm = MapManager::Instance;
    if (!mm || i < 0 || i >= static_cast<int>(mm->Episodes.size())) return nullptr;
    return mm->Episodes[i].get();
}
}  // namespace

// ---------------------------------------------------------------- level tile

void MapSelelct::Fields(FieldVisitor& v) {
    v("index", index);
    v("BG", BG);
    v("mapSprite", mapSprite);
    v("stars", stars);
    v("levelName", levelName);
    v("sceneName", sceneName);
    v("txtBestTime", txtBestTime);
    v("brightStar", brightStar);
    v("darkStar", darkStar);
    v("unlockedSp", unlockedSp);
    v("lockedSp", lockedSp);
    v("Locked", Locked);
    v("UnLocked", UnLocked);
    v("btnClick", btnClick);
}

void MapSelelct::Awake() {
    if (Button* b = btnClick.get()) b->onClick.AddListener([this] { OnClick(); });
}

// Fills one tile. The index stored here is what OnClick later hands to the action;
// ShowSelectGameMaps passes the map's id, not the tile's position in the grid.
void MapSelelct::Init(int idx, bool locked, bool played, int levelname, const std::shared_ptr<Sprite>& map,
                      const std::string& modename, int starNum, const std::string& bestTime,
                      std::function<void(int)> action) {
    // All stars start dark, so the loop at the end only has to brighten the earned ones.
    for (auto& s : stars)
        if (Image* i = s.get()) i->sprite = darkStar;
    Click = std::move(action);
    index = idx;
    if (Image* m = mapSprite.get()) {
        m->gameObject()->SetActive(true);
        if (map) m->sprite = map;
    }
    menu::Write(sceneName, modename);
    menu::AttachTextId(levelName.get(), {levelname});
    // The text's parent is switched rather than the text itself, so whatever else sits in that row
    // is hidden with it.
    GameObject* timeRow = txtBestTime ? txtBestTime->gameObject()->parent() : nullptr;
    menu::Activate(timeRow, played);
    if (locked) {
        if (Button* b = btnClick.get()) b->interactable = false;
        menu::Activate(UnLocked, false);
        menu::Activate(Locked, true);
        if (Image* bg = BG.get()) bg->sprite = lockedSp;
        // A locked tile is finished here: its stars stay dark and their active state is left as
        // the template had it.
        return;
    }
    if (Image* bg = BG.get()) bg->sprite = unlockedSp;
    if (Button* b = btnClick.get()) b->interactable = true;
    menu::Activate(Locked, false);
    menu::Activate(UnLocked, true);
    for (auto& s : stars) menu::Activate(s, false);
    if (!played) {
        menu::Activate(timeRow, false);
        return;
    }
    for (size_t k = 0; k < stars.size(); ++k) {
        menu::Activate(stars[k], true);
        // With starNum 2 and three stars, positions 0 and 1 turn bright and position 2 keeps the
        // dark sprite set at the top.
        if (Image* i = stars[k].get(); i && static_cast<int>(k) < starNum) i->sprite = brightStar;
    }
    menu::Write(txtBestTime, bestTime);
}

void MapSelelct::OnClick() {
    if (Click) Click(index);
}

// ---------------------------------------------------------------- tap detector

void TouchMap::Update() {
    if (isDown) timer += Time::deltaTime();
}

void TouchMap::OnPointerDown(const PointerEventData& e) {
    downPos = lastPos = e.position;
    isDown = true;
}

void TouchMap::OnDrag(const PointerEventData& e) { lastPos = e.position; }

void TouchMap::OnPointerUp(const PointerEventData& e) {
    isDown = false;
    const Vector2 d = downPos - e.position;
    // A tap must last under half a second and end close to where it began. The distance is
    // compared squared: an offset of (3, 0) gives 9 and counts, (3, 1) gives 10 and does not.
    if (timer < 0.5f && d.x * d.x + d.y * d.y < 10) {
        if (Camera* cam = MainCamera.get()) {
            const Ray ray = cam->ScreenPointToRay({e.position.x, e.position.y, 0});
            RaycastHit hit;
            // Looks through the hit object's components for the first that implements IClick; the
            // break keeps one tap from triggering several.
            if (Physics::Raycast(ray.origin, ray.direction, 1000, Physics::kDefaultRaycastLayers, hit))
                if (GameObject* g = hit.gameObject())
                    for (auto& c : g->components())
                        if (auto* click = dynamic_cast<IClick*>(c.get())) {
                            menu::Sound(MusicName::click);
                            click->OnClick();
                            break;
                        }
        }
    }
    // Cleared on release, after the test. Since Update adds time only while isDown is set, the
    // next press starts from zero.
    timer = 0;
}

std::optional<Vector2> TouchMap::PressPoint() const { return ui::ScreenCentre(*gameObject()); }

// ---------------------------------------------------------------- level selection

void MapView::Fields(FieldVisitor& v) {
    PanelBase<MapView>::Fields(v);
    v("btnBack", btnBack);
    v("btnGetDiamond", btnGetDiamond);
    v("btnGetCoins", btnGetCoins);
    v("btnNext", btnNext);
    v("btnPlay", btnPlay);
    v("btnExam", btnExam);
    v("btnClose", btnClose);
    v("btnDoubleRewardForAd", btnDoubleRewardForAd);
    v("btnFreeNosForAd", btnFreeNosForAd);
    v("btnUpCarForAd", btnUpCarForAd);
    v("btnDoubleNosTimeForAd", btnDoubleNosTimeForAd);
    v("btnDoubleRewardForCoins", btnDoubleRewardForCoins);
    v("btnFreeNosForDia", btnFreeNosForDia);
    v("btnUpCarForCoins", btnUpCarForCoins);
    v("btnDoubleNosTimeForCoins", btnDoubleNosTimeForCoins);
    v("imgActiveDoubleCoins", imgActiveDoubleCoins);
    v("imgFreeNos", imgFreeNos);
    v("imgUpCar", imgUpCar);
    v("imgDoubleNosTime", imgDoubleNosTime);
    v("imgGameConfig", imgGameConfig);
    v("btnEpisodes", btnEpisodes);
    v("txtEpisodeNames", txtEpisodeNames);
    v("imgEpisodeLocked", imgEpisodeLocked);
    v("imgCurrentEpisode", imgCurrentEpisode);
    v("mapContainer", mapContainer);
    v("txtEpisodeName", txtEpisodeName);
    v("imgLevelCotiner", imgLevelCotiner);
    v("levelContainer", levelContainer);
    v("selectMap", selectMap);
    v("imgCurrentMap", imgCurrentMap);
    v("mapSprites", mapSprites);
    v("imgExam", imgExam);
    v("imgExamMap", imgExamMap);
    v("examMapSprites", examMapSprites);
    v("txtExamName", txtExamName);
    v("txtLevelName", txtLevelName);
    v("txtExemDes", txtExemDes);
    v("txtDes", txtDes);
    v("imgPrize", imgPrize);
    v("txtPrize", txtPrize);
    v("coin", coin);
    v("diamond", diamond);
    v("txtPlayerCoins", txtPlayerCoins);
    v("txtPlayerTickets", txtPlayerTickets);
    v("carContatiner", carContatiner);
    v("Load", Load);
}

void MapView::OnCreate() {
    PanelBase<MapView>::OnCreate();
    RegisterBtn(btnBack, RegisterNull([this] { OnBtnBackClick(); }));
    const RegisterNum shop = [](int page) {
        menu::Sound(MusicName::click);
        menu::OpenShop(page);
    };
    // The number is a shop page: 0 for diamonds and 2 for coins, the same values the exam and
    // boost code use when the player cannot pay.
    RegisterBtn(btnGetDiamond, shop, 0);
    RegisterBtn(btnGetCoins, shop, 2);
    RegisterBtn(btnClose, RegisterNull([this] { HideExamInfo(); }));
    RegisterBtn(btnExam, RegisterNull([this] { OnBtnExamClick(); }));
    RegisterBtn(btnPlay, RegisterNull([this] { LoadGame(); }));
    RegisterBtn(btnNext, RegisterNull([this] { ShowGameConfig(); }));
    // The position in these arrays is the boost number k: 0 doubles the reward, 1 gives Nos, 2
    // maxes the car, 3 doubles the Nos time. GrantBoost and UpdateGameConfig depend on the same
    // order.
    const Ref<Button>* video[4] = {&btnDoubleRewardForAd, &btnFreeNosForAd, &btnUpCarForAd, &btnDoubleNosTimeForAd};
    const Ref<Button>* money[4] = {&btnDoubleRewardForCoins, &btnFreeNosForDia, &btnUpCarForCoins,
                                   &btnDoubleNosTimeForCoins};
    for (int k = 0; k < 4; ++k) {
        // k is captured by value because the loop variable is gone by the time a button is
        // clicked. The final argument tells OnBoost whether the video or the paid button was used.
        RegisterBtn(*video[k], RegisterBool([this, k](bool v) { OnBoost(k, v); }), true);
        RegisterBtn(*money[k], RegisterBool([this, k](bool v) { OnBoost(k, v); }), false);
    }
    const RegisterNum episode = [this](int i) { OnBtnEpisodeClick(i); };
    for (size_t i = 0; i < btnEpisodes.size(); ++i) RegisterBtn(btnEpisodes[i], episode, static_cast<int>(i));
}

void MapView::Start() { StartRoutine(FirstRun()); }

Routine MapView::FirstRun() {
    // The rest runs a frame after Start, so a ShowPanel call made in the meantime is already
    // visible to the Shown test below.
    co_await NextFrame();
    if (MapManager* mm = MapManager::Instance) {
        // Stops at the shorter of the two lists, so spare labels or spare episodes do no harm.
        for (size_t i = 0; i < txtEpisodeNames.size() && i < mm->Episodes.size(); ++i) {
            menu::AttachTextId(txtEpisodeNames[i].get(), {mm->Episodes[i]->episode_name});
            if (i < imgEpisodeLocked.size()) menu::Activate(imgEpisodeLocked[i], mm->Episodes[i]->EpisodeLocked());
        }
        episodeIndex = mm->GetCurrentMapInEpisode();
    }
    // A showing in the same frame (the return from a race) keeps its tile area.
    if (!menu::Shown(UIRoot)) menu::Activate(imgLevelCotiner, false);
    menu::Activate(imgExam, false);
}

void MapView::UpdateCounters() {
    if (PlayerManager* pm = PlayerManager::Instance) {
        menu::Write(txtPlayerCoins, std::to_string(pm->Coins()));
        menu::Write(txtPlayerTickets, std::to_string(pm->Tickets()));
    }
}

void MapView::PlaceMarker(Image* marker, GameObject* on) {
    if (!marker || !on) return;
    marker->gameObject()->SetParent(on, false);
    // Reparenting with false keeps the old local offset, so it is zeroed to put the marker on its
    // new button or tile.
    marker->transform()->SetLocalPosition({0, 0, 0});
    marker->transform()->SetAsFirstSibling();  // behind the button's own label
}

// Opens the selection on the remembered episode. The marker is placed before ScrollEpisodes
// starts, because that routine works out its distance from the marker's position.
void MapView::ShowPanel() {
    menu::Activate(imgGameConfig, false);
    menu::Activate(imgExam, false);
    menu::Activate(UIRoot, true);
    menu::Activate(carContatiner, false);
    UpdateCounters();
    if (episodeIndex >= 0 && episodeIndex < static_cast<int>(btnEpisodes.size()))
        if (Button* b = btnEpisodes[episodeIndex].get()) PlaceMarker(imgCurrentEpisode.get(), b->gameObject());
    StartRoutine(ScrollEpisodes());
    menu::Activate(imgLevelCotiner, true);
    // Cancels a build still waiting, so two quick requests do not both rebuild the tiles and the
    // latest episode wins.
    if (build_) StopRoutine(build_);
    build_ = StartRoutine(BuildTilesLater(episodeIndex, 0.3f));
}

Routine MapView::ScrollEpisodes() {
    co_await NextFrame();
    Image* marker = imgCurrentEpisode.get();
    Transform* list = mapContainer.get();
    GameObject* root = UIRoot.get();
    if (!marker || !list || !root) co_return;
    // Positive when the marker lies below the root's position, which moves the list up by that
    // gap.
    const float distance = root->transform()->position().y - marker->transform()->position().y;
    const Vector3 from = list->localPosition();
    Vector3 to = from + Vector3{0, distance, 0};
    // Only as far as the list can scroll: it never leaves the viewport half empty, which would put
    // the last episodes out of reach (the list has no drag of its own).
    if (GameObject* view = list->gameObject()->parent())
        if (auto* vr = view->GetComponent<RectTransform>()) {
            // Finds the lowest button edge, measured downwards from the list's origin. A button at
            // y -350 with height 100 reaches -(-350 - 50) = 400.
            float content = 0;
            for (auto& b : btnEpisodes)
                if (Button* btn = b.get())
                    if (auto* br = btn->GetComponent<RectTransform>())
                        content = std::max(content, -(btn->transform()->localPosition().y - br->sizeDelta.y / 2));
            const float half = vr->sizeDelta.y / 2;
            // With a viewport of 300 and content of 400, y may run from 150 to 250. When the
            // content fits, both limits are 150 and the list stays at its top.
            to.y = std::clamp(to.y, half, half + std::max(0.f, content - vr->sizeDelta.y));
        }
    float t = 0;
    while (t < 0.2f) {
        co_await NextFrame();
        t += Time::deltaTime();
        // The list can be destroyed between frames, so the Ref is tested again before the raw
        // pointer taken earlier is used.
        if (!mapContainer) co_return;
        list->SetLocalPosition(Vector3::Lerp(from, to, t / 0.2f));
    }
}

Routine MapView::BuildTilesLater(int e, float delay) {
    co_await Seconds(delay);
    // The wait is over, so the handle is dropped first; a later click then has no finished routine
    // to stop.
    build_ = {};
    ShowSelectGameMaps(e);
}

void MapView::ShowPanelSelectedMap() {
    ShowPanel();
    // ShowPanel has already scheduled a build for the old episodeIndex. If the current map is in
    // another unlocked episode, this call replaces that build; if it is the same one, the call
    // returns early and the first build stands.
    if (MapManager* mm = MapManager::Instance) OnBtnEpisodeClick(mm->GetCurrentMapInEpisode());
}

void MapView::HidePanel() {
    menu::Activate(UIRoot, false);
    // Undoes what ShowPanel did to the car container, so the two methods must be changed together.
    menu::Activate(carContatiner, true);
    menu::Activate(imgLevelCotiner, false);
}

void MapView::OnBtnBackClick() {
    menu::Sound(MusicName::click);
    if (BoostOpen()) return;  // the boosts are left by playing
    HidePanel();
    if (CarsView* cv = CarsView::Instance) cv->ShowPanel();
}

bool MapView::BoostOpen() const { return menu::Shown(imgGameConfig); }

void MapView::OnBtnEpisodeClick(int i) {
    Episode* ep = EpisodeAt(i);
    if (!ep) return;
    // A locked episode opens its exam offer instead of its tiles; the tile area and the episode
    // marker are left untouched.
    if (ep->EpisodeLocked()) {
        menu::Activate(imgExam, true);
        if (Image* pic = imgExamMap.get(); pic && UIAnimation::Instance)
            if (RectTransform* rt = pic->rectTransform()) {
                // Set to zero at once so the picture is not seen at full size before the animation
                // takes hold.
                rt->SetLocalScale({0, 0, 0});
                UIAnimation::Instance->TransfromScale(rt, {0, 0, 0}, {1, 1, 1}, 0.2f, 0.2f);
            }
        UpdateExamInfo(i);
        return;
    }
    menu::Sound(MusicName::click);
    // Nothing to rebuild when this episode is already on show. The tile area is tested too,
    // because episodeIndex alone does not prove that tiles are visible.
    if (i == episodeIndex && menu::Shown(imgLevelCotiner)) return;
    episodeIndex = i;
    if (build_) StopRoutine(build_);
    build_ = StartRoutine(BuildTilesLater(i, 0.3f));
    if (i < static_cast<int>(btnEpisodes.size()))
        if (Button* b = btnEpisodes[i].get()) PlaceMarker(imgCurrentEpisode.get(), b->gameObject());
}

void MapView::UpdateExamInfo(int i) {
    Episode* ep = EpisodeAt(i);
    if (!ep) return;
    // The locked episode becomes the current index because OnBtnExamClick finds the price and the
    // exam map through it.
    episodeIndex = i;
    menu::AttachTextId(txtExamName.get(), {ep->episode_name});
    menu::AttachTextId(txtLevelName.get(), {ep->exam_level_name});
    menu::AttachTextId(txtExemDes.get(), std::vector<int>(ep->exam_des.begin(), ep->exam_des.end()));
    if (Map* exam = ep->ExamMap()) menu::AttachTextId(txtDes.get(), {exam->des});
    // An exam_sceneid outside the sprite list leaves the previous picture in place.
    if (Image* pic = imgExamMap.get();
        pic && ep->exam_sceneid >= 0 && ep->exam_sceneid < static_cast<int>(examMapSprites.size()))
        pic->sprite = examMapSprites[ep->exam_sceneid];
    // A true exam_price_type means coins and false means diamonds; OnBtnExamClick reads the flag
    // the same way when it charges.
    if (Image* p = imgPrize.get()) p->sprite = ep->exam_price_type ? coin : diamond;
    menu::Write(txtPrize, std::to_string(ep->exam_price));
}

void MapView::HideExamInfo() {
    if (Image* pic = imgExamMap.get(); pic && UIAnimation::Instance)
        if (RectTransform* rt = pic->rectTransform())
            UIAnimation::Instance->TransfromScale(rt, {1, 1, 1}, {0, 0, 0}, 0.2f, 0.2f);
    StartRoutine(HideExamLater());
    menu::Sound(MusicName::click);
}

Routine MapView::HideExamLater() {
    // Matches the 0.2 passed to the shrink animation, so the popup is not switched off ahead of
    // it.
    co_await Seconds(0.2f);
    menu::Activate(imgExam, false);
}

void MapView::OnBtnExamClick() {
    Episode* ep = EpisodeAt(episodeIndex);
    PlayerManager* pm = PlayerManager::Instance;
    if (!ep || !pm) return;
    const bool coins = ep->exam_price_type;
    // The conditional evaluates just one branch, so only the currency the exam is priced in is
    // asked for. A false result leads to the shop offer and no race.
    if (!(coins ? pm->GetCoins(ep->exam_price) : pm->GetTickets(ep->exam_price))) {
        menu::Sound(MusicName::wrong);
        const int page = coins ? 2 : 0;
        if (menu::openShop && MessageWindow::Instance)
            MessageWindow::Instance->ShowMessageTangKuang(
                TextFormat::Format("Insufficient {0}, want to buy?", {coins ? "Coins" : "Diamond"}),
                [page] { menu::OpenShop(page); });
        else
            menu::Toast(coins ? TextTag::NOT_Enough_Coins : TextTag::NOT_Enough_Diamond);
        return;
    }
    UpdateCounters();
    menu::Sound(MusicName::start);
    // Must come before LoadGame: the loading screen takes both its texts and its scene from
    // currentMap.
    if (MapManager* mm = MapManager::Instance) mm->currentMap = ep->ExamMap();
    LoadGame();
}

// Replaces all tiles with those of episode e. If e has no episode, the area is still shown and the
// level marker hidden, but the old tiles stay.
void MapView::ShowSelectGameMaps(int e) {
    Episode* ep = EpisodeAt(e);
    Image* area = imgLevelCotiner.get();
    if (Image* marker = imgCurrentMap.get(); marker && area) {
        // The marker may be a child of a tile. It is moved out before the tiles are destroyed, or
        // it would go with them.
        marker->gameObject()->SetParent(area->gameObject(), false);
        marker->gameObject()->SetActive(false);
    }
    menu::Activate(imgLevelCotiner, true);
    if (!ep) return;
    std::vector<Map*> levels(ep->maps.begin(), ep->maps.end());
    // The exam is the last entry of an episode's maps, so dropping the last entry of this copy
    // leaves the ordinary levels.
    if (!levels.empty()) levels.pop_back();  // the exam has no tile
    for (auto& t : mapList)
        if (GameObject* g = t.get()) Destroy(g);
    mapList.clear();
    RectTransform* grid = levelContainer.get();
    // ScrollTilesLater derives its scroll limits from this height, so it has to follow the number
    // of rows.
    if (grid) grid->SetSize({grid->sizeDelta.x, kRowHeight * Rows(static_cast<int>(levels.size()))});
    GameObject* tmpl = selectMap.get();
    for (size_t k = 0; k < levels.size() && tmpl && grid; ++k) {
        Map* m = levels[k];
        GameObject* tile = Instantiate(tmpl, grid->gameObject());
        if (!tile) continue;
        tile->SetActive(true);
        tile->transform()->SetLocalScale({1, 1, 1});
        const float colPitch = grid->sizeDelta.x / 3;
        // Three columns centred on x = 0, rows going down. With a width of 900 the pitch is 300,
        // and k = 4 falls in column 1, row 1: x is 0 and y is -1.5 row heights.
        tile->transform()->SetLocalPosition(
            {(static_cast<float>(k % 3) - 1) * colPitch, -(static_cast<float>(k / 3) + 0.5f) * kRowHeight, 0});
        std::shared_ptr<Sprite> pic;
        // An id without a sprite passes a null picture, which makes Init keep the template's own.
        if (m->sceneId >= 0 && m->sceneId < static_cast<int>(mapSprites.size())) pic = mapSprites[m->sceneId];
        Ref<MapView> self(this);
        if (auto* sel = tile->GetComponent<MapSelelct>())
            sel->Init(m->id, m->Locked(), m->played, m->level_name, pic, m->scene_name, m->StarNum(),
                      menu::FormatSeconds(m->BestTime()), [self](int id) {
                          if (MapView* mv = self.get()) mv->MapClick(id);
                      });
        mapList.emplace_back(tile);
    }
    const int cur = ep->currentMapIndexIn;
    // The exam has no tile, so when it is the current map no marker appears: with ten maps its
    // index is 9, the tile list holds 9 entries, and 9 < 9 fails.
    if (Image* marker = imgCurrentMap.get(); marker && cur >= 0 && cur < static_cast<int>(mapList.size())) {
        marker->gameObject()->SetActive(true);
        PlaceMarker(marker, mapList[cur].get());
    }
    menu::AttachTextId(txtEpisodeName.get(), {ep->episode_name});
    StartRoutine(ScrollTilesLater());
}

Routine MapView::ScrollTilesLater() {
    co_await NextFrame();
    Image* marker = imgCurrentMap.get();
    Image* area = imgLevelCotiner.get();
    RectTransform* grid = levelContainer.get();
    // An inactive marker means no tile is current, so there is nothing to scroll to and the grid
    // keeps its position.
    if (!marker || !area || !grid || !marker->gameObject()->activeSelf()) co_return;
    const float d = area->transform()->position().y - marker->transform()->position().y;
    // Only as far as the grid can scroll: its top never comes below the area's top.
    const float room =
        std::max(0.f, grid->sizeDelta.y * grid->transform()->localScale().y - area->rectTransform()->sizeDelta.y);
    Vector3 p = grid->transform()->localPosition();
    // With a grid 900 high at scale 1 and an area of 600, room is 300 and y is held between 300
    // and 600. A grid shorter than the area has no room and is pinned to the lower limit.
    p.y = std::clamp(p.y + d, area->rectTransform()->sizeDelta.y / 2, area->rectTransform()->sizeDelta.y / 2 + room);
    grid->transform()->SetLocalPosition(p);
}

// Selects a level without starting it. The id indexes the manager's list of all maps, whereas the
// marker needs the position within the episode, so that is looked up separately once currentMap is
// set.
void MapView::MapClick(int id) {
    MapManager* mm = MapManager::Instance;
    if (!mm || id < 0 || id >= static_cast<int>(mm->mapList.size())) return;
    mm->currentMap = mm->mapList[id].get();
    menu::Sound(MusicName::click);
    const int pos = mm->GetCurrentMapInEpisodeIndex();
    if (Image* marker = imgCurrentMap.get(); marker && pos >= 0 && pos < static_cast<int>(mapList.size())) {
        marker->gameObject()->SetActive(true);
        PlaceMarker(marker, mapList[pos].get());
    }
}

void MapView::ShowGameConfig() {
    // Asked once each time the panel opens: either the four video buttons or the four paid ones
    // are shown, never a mix.
    const bool video = AppManager::HasRewardVideo();
    for (const Ref<Button>* b : {&btnDoubleRewardForAd, &btnFreeNosForAd, &btnUpCarForAd, &btnDoubleNosTimeForAd})
        menu::Activate(*b, video);
    for (const Ref<Button>* b :
         {&btnDoubleRewardForCoins, &btnFreeNosForDia, &btnUpCarForCoins, &btnDoubleNosTimeForCoins})
        menu::Activate(*b, !video);
    if (UIAnimation* ua = UIAnimation::Instance)
        if (Image* p = imgGameConfig.get()) ua->ShowOrHideObject(p->gameObject(), 0.2f, true);
    UpdateGameConfig();
}

void MapView::UpdateGameConfig() {
    GameConfig* gc = Config();
    if (!gc) return;
    // The state is read from GameConfig and not kept in this view, so each refresh shows what has
    // really been granted.
    const bool taken[4] = {gc->rewadMultiple == 2, gc->getedFreeNos, gc->carPropertyToMax, gc->doubleNosTime};
    const Ref<Image>* marks[4] = {&imgActiveDoubleCoins, &imgFreeNos, &imgUpCar, &imgDoubleNosTime};
    const Ref<Button>* video[4] = {&btnDoubleRewardForAd, &btnFreeNosForAd, &btnUpCarForAd, &btnDoubleNosTimeForAd};
    const Ref<Button>* money[4] = {&btnDoubleRewardForCoins, &btnFreeNosForDia, &btnUpCarForCoins,
                                   &btnDoubleNosTimeForCoins};
    for (int k = 0; k < 4; ++k) {
        menu::Activate(*marks[k], taken[k]);
        // A boost already taken disables both of its buttons, so it cannot be paid for or watched
        // for twice.
        if (Button* b = video[k]->get()) b->interactable = !taken[k];
        if (Button* b = money[k]->get()) b->interactable = !taken[k];
    }
}

// Shared end point of the video and the paid route. It records boost k in GameConfig and then
// refreshes the marks.
void MapView::GrantBoost(int k) {
    GameConfig* gc = Config();
    if (!gc) return;
    switch (k) {
        case 0:
            gc->rewadMultiple = 2;
            break;
        case 1:
            if (PlayerManager* pm = PlayerManager::Instance) pm->AddNos(kFreeNos);
            menu::Toast(menu::Text(TextTag::Get) + std::to_string(kFreeNos) + " Nos.");
            UpdateCounters();
            gc->getedFreeNos = true;
            break;
        case 2:
            menu::Toast("Car UP MAX");
            gc->carPropertyToMax = true;
            break;
        case 3:
            gc->doubleNosTime = true;
            break;
        default:
            // An unknown number changes nothing, so the refresh is skipped.
            return;
    }
    UpdateGameConfig();
}

void MapView::OnBoost(int k, bool video) {
    menu::Sound(MusicName::click);
    if (video) {
        // The video's callback can come after this view is gone, so it holds a Ref and grants
        // nothing once that is empty.
        Ref<MapView> self(this);
        AppManager::WatchVideo_gamestartfree(
            [self, k] {
                if (MapView* mv = self.get()) mv->GrantBoost(k);
            },
            k + 1);
        // The video route ends here without granting anything itself; the boost arrives only
        // through the callback.
        return;
    }
    PlayerManager* pm = PlayerManager::Instance;
    if (!pm) return;
    // Boost 1, the Nos gift, is priced in diamonds; the other three share one coin price. The shop
    // pages offered below follow the same split.
    const bool paid = k == 1 ? pm->GetTickets(kFreeNosDiamonds) : pm->GetCoins(kBoostPrice);
    if (paid) {
        GrantBoost(k);
        UpdateCounters();
        return;
    }
    switch (k) {
        case 1:
            menu::Sound(MusicName::wrong);
            menu::AskToBuy(menu::Text(TextTag::Diamond), 0);
            break;
        case 2:
            menu::Sound(MusicName::click);
            menu::AskToBuy("Coins", 2);
            menu::Sound(MusicName::wrong);
            break;
        default:
            menu::AskToBuy("Coins", 2);
            menu::Sound(MusicName::wrong);
    }
}

void MapView::LoadGame() {
    menu::Sound(MusicName::start);
    // The callback holds its own Ref to the loading object instead of this view, so it does not
    // depend on the view still existing when it runs.
    Ref<GameObject> load = Load;
    AppManager::LoadGame([load] { menu::Activate(load, true); });
}

}  // namespace apex
