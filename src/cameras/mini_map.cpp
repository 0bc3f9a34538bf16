/*
 * Shows the track picture and keeps marker icons on it in step with world positions. MiniMap
 * publishes itself as Instance in Awake, and each MapMarker then makes an icon under the picture
 * and registers with it. A marker enabled before that waits in a shared list, which Awake empties.
 * Moving markers are placed again on each RefreshMarkers; fixed ones are placed when added and
 * again when SetPicture replaces the picture on show.
 */
#include "cameras/mini_map.h"

#include <algorithm>
#include <charconv>

#include "core/tags.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace apex {

namespace {

// A race scene's name is its numeric id; anything else is not a race scene.
bool SceneNumber(const std::string& name, int& out) {
    if (name.empty()) return false;
    // The whole name has to be a number: "12" passes, "12b" stops early and "-3" fails the sign
    // test. A refused name may still have written to out.
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), out);
    return ec == std::errc() && p == name.data() + name.size() && out >= 0;
}

// Markers that came up before the minimap did (the start line is set up with the track).
std::vector<Ref<MapMarker>>& Waiting() {
    static std::vector<Ref<MapMarker>> v;
    return v;
}

}  // namespace

void MiniMap::Fields(FieldVisitor& v) {
    v("Centre", Centre);
    v("maps", maps);
    v("fs", fs);
    v("map", map);
    v("mapIndex", mapIndex);
    v("f", f);
    v("smallIcon", smallIcon);
    v("iconColors", iconColors);
}

void MiniMap::Awake() {
    Instance = this;
    markers.clear();
    const std::string scene = gameObject()->scene() ? gameObject()->scene()->name() : "";
    int n = 0;
    // In other scenes mapIndex and f keep the values they were loaded with.
    if (scene != "Guide" && SceneNumber(scene, n)) {
        mapIndex = n;
        if (mapIndex < static_cast<int>(fs.size())) f = fs[mapIndex];
    }
    ShowPicture();
    // The list is taken out whole, so additions made during the loop cannot disturb it. Instance
    // has to be set by now because CreateIcon goes through it.
    auto waiting = std::move(Waiting());
    Waiting().clear();
    for (auto& m : waiting)
        if (MapMarker* mar = m.get()) mar->CreateIcon();
}

void MiniMap::OnDestroy() {
    // Another minimap may have taken over Instance already, and it must not be cleared then.
    if (Instance == this) Instance = nullptr;
}

void MiniMap::ShowPicture() {
    Image* img = map.get();
    if (!img) {
        if (!reported_)
            Log::Warn("MiniMap \"", gameObject()->Path(), "\": no picture image (map); the minimap is skipped");
        reported_ = true;
        return;
    }
    std::shared_ptr<Sprite> pic = mapIndex >= 0 && mapIndex < static_cast<int>(maps.size()) ? maps[mapIndex] : nullptr;
    img->sprite = pic;
    // Without a picture there is nothing to place markers on; the race goes on without it.
    img->gameObject()->SetActive(pic != nullptr);
}

void MiniMap::SetPicture(int index, std::shared_ptr<Sprite> picture, float scale, Vector3 centre) {
    if (index < 0) return;
    // Slots skipped by the resize hold no picture and a scale of 1.
    if (static_cast<int>(maps.size()) <= index) maps.resize(index + 1);
    if (static_cast<int>(fs.size()) <= index) fs.resize(index + 1, 1.f);
    float shown = 1;
    // Converts picture pixels to the units it is drawn in: a 512 wide picture in a 256 wide
    // rectangle gives 0.5, so a scale of 2 is stored as 1. The width has to be read before the
    // picture is moved into maps.
    if (Image* img = map.get(); img && picture && picture->width() > 0)
        if (RectTransform* rt = img->rectTransform()) shown = rt->rect().w / picture->width();
    maps[index] = std::move(picture);
    fs[index] = scale * shown;
    // A picture for another index is only stored; the centre, scale and icons on show stay as they
    // are.
    if (index != mapIndex) return;
    Centre = centre;
    f = fs[index];
    ShowPicture();
    RefreshMarkers();
    // Fixed markers are not in the list RefreshMarkers walks, so they need their own pass.
    for (auto& m : fixed_)
        if (MapMarker* mar = m.get()) UpdateMarker(mar);
}

void MiniMap::AddMarker(MapMarker* mar, bool add) {
    if (!mar) return;
    for (auto& m : markers)
        if (m.get() == mar) return;
    if (add) {
        markers.emplace_back(mar);
    } else if (mar->markerImage) {
        mar->markerImage->transform()->SetAsFirstSibling();
        fixed_.emplace_back(mar);
    }
    UpdateMarker(mar);
}

void MiniMap::RemoveMarker(MapMarker* mar) {
    // Also sweeps out references whose marker no longer exists.
    std::erase_if(markers, [mar](const Ref<MapMarker>& m) { return !m || m.get() == mar; });
}

void MiniMap::RefreshMarkers() {
    // The race refreshes from its first frame on, after it has handed in the track picture.
    if (map && !hasPicture() && !pictureReported_) {
        pictureReported_ = true;
        Log::Warn("MiniMap \"", gameObject()->Path(), "\": no track picture maps[", mapIndex, "] for scene \"",
                  gameObject()->scene() ? gameObject()->scene()->name() : "", "\"; the minimap is skipped");
    }
    for (auto& m : markers)
        if (MapMarker* mar = m.get()) UpdateMarker(mar);
}

void MiniMap::UpdateMarker(MapMarker* mar) {
    Image* icon = mar ? mar->markerImage.get() : nullptr;
    if (!icon) return;
    Transform* t = mar->transform();
    Vector3 p = t->position();
    // World z becomes the picture's y. With Centre (100, 0, 50) and f = 2, a car at x 130, z 40
    // lands at (60, -20).
    icon->transform()->SetLocalPosition({(p.x - Centre.x) * f, (p.z - Centre.z) * f, 0});
    // Yaw is applied in the opposite sense on the picture, so 90 becomes 270.
    icon->transform()->SetLocalEulerAngles({0, 0, 360 - t->eulerAngles().y});
}

void MapMarker::OnEnable() {
    // One icon per marker life: enabling it again after Disabled does not bring the icon back.
    if (created_) return;
    created_ = true;
    // A marker queues only when there is no minimap at all, not when the minimap lacks its picture
    // image.
    if (!CreateIcon() && !MiniMap::Instance) Waiting().emplace_back(this);
}

bool MapMarker::CreateIcon() {
    MiniMap* mm = MiniMap::Instance;
    if (!mm || !mm->map || markerImage) return false;
    GameObject* icon = GameObject::Create("Marker", mm->map->gameObject());
    icon->layer = mm->map->gameObject()->layer;
    icon->transform()->SetLocalScale(Vector3::one());
    icon->transform()->SetLocalRotation(Quaternion::identity());
    auto* rt = icon->AddComponent<RectTransform>();
    rt->sizeDelta = {markerSize, markerSize};
    auto* img = icon->AddComponent<Image>();
    img->raycastTarget = false;
    markerImage = img;
    const GameObject* owner = gameObject();
    // The Player and StartPos tags override iconID. An entry outside the icon or colour list
    // leaves the image's own default.
    int entry = owner->CompareTag(Tag::Player) ? 0 : owner->CompareTag(Tag::StartPos) ? 2 : iconID;
    if (entry >= 0 && entry < static_cast<int>(mm->smallIcon.size())) img->sprite = mm->smallIcon[entry];
    if (entry >= 0 && entry < static_cast<int>(mm->iconColors.size())) img->color = mm->iconColors[entry];
    // The start line sits under every car and stays where it was first put.
    mm->AddMarker(this, !owner->CompareTag(Tag::StartPos));
    return true;
}

void MapMarker::Disabled() {
    if (iconID == 3 || !MiniMap::Instance) return;
    MiniMap::Instance->RemoveMarker(this);
    if (markerImage) Destroy(markerImage->gameObject());
    markerImage.Reset();
}

void MapMarker::OnDestroy() {
    if (MiniMap::Instance) MiniMap::Instance->RemoveMarker(this);
    if (markerImage) Destroy(markerImage->gameObject());
}

}  // namespace apex
