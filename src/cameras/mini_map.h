#pragma once
// The HUD's minimap: a top-down picture of the track with an icon per car and one for the
// start line. Markers are placed under the picture in world x/z scaled by `f`.
#include <memory>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/ui/image.h"

namespace apex {

class MapMarker;

class MiniMap : public Component {
    APEX_COMPONENT(MiniMap)
public:
    static inline MiniMap* Instance = nullptr;

    Vector3 Centre{};                           // world point shown at the picture's centre
    std::vector<std::shared_ptr<Sprite>> maps;  // track picture per scene index
    std::vector<float> fs;                      // world-to-picture scale per scene index
    Ref<Image> map;                             // the picture; markers live under it
    int mapIndex = 0;
    float f = 1;
    // Marker icons: 0 the player, 2 the start line, the others opponents (by MapMarker.iconID).
    std::vector<std::shared_ptr<Sprite>> smallIcon;
    std::vector<Color> iconColors;
    std::vector<Ref<MapMarker>> markers;

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    // The race hands in the picture its track builder drew (`scale` in world-to-picture pixels).
    void SetPicture(int index, std::shared_ptr<Sprite> picture, float scale, Vector3 centre);
    bool hasPicture() const { return map && map->sprite; }

    void AddMarker(MapMarker* mar, bool add = true);
    void RemoveMarker(MapMarker* mar);
    void RefreshMarkers();
    void UpdateMarker(MapMarker* mar);

private:
    void ShowPicture();
    bool reported_ = false;
    bool pictureReported_ = false;
    std::vector<Ref<MapMarker>> fixed_;  // placed once (the start line); re-placed only with a new picture
};

class MapMarker : public Component {
    APEX_COMPONENT(MapMarker)
public:
    Ref<Image> markerImage;
    float markerSize = 34;
    int iconID = 1;  // 3: never removed

    void Fields(FieldVisitor& v) override {
        v("markerSize", markerSize);
        v("iconID", iconID);
    }
    void OnEnable() override;
    void OnDestroy() override;
    void Disabled();

private:
    friend class MiniMap;
    // Makes the icon on the minimap; false when there is no minimap yet.
    bool CreateIcon();
    bool created_ = false;
};

}  // namespace apex
