/*
 * Keeps a HUD marker over a world target. ScreenGoal projects the target plus offset into the
 * units of the marker's parent and tells whether it can be drawn; Update shows, hides or eases the
 * marker accordingly and refreshes the distance text. Without a target and mainCamera the marker
 * stays hidden.
 */
#include "cameras/ui_follow_target.h"

#include "platform/core/time.h"
#include "platform/ui/rect_transform.h"

namespace apex {

void UIFollowTarget::Fields(FieldVisitor& v) {
    v("target", target);
    v("player", player);
    v("imgRec", imgRec);
    v("offset", offset);
    v("txtRacerName", txtRacerName);
    v("txtdis", txtdis);
    v("imgrank", imgrank);
    v("sps", sps);
    v("mainCamera", mainCamera);
    v("lerpSpeed", lerpSpeed);
    v("showDis", showDis);
    v("showName", showName);
    v("showRank", showRank);
}

bool UIFollowTarget::ScreenGoal(Vector3& out) const {
    RectTransform* rt = imgRec.get();
    Camera* cam = mainCamera.get();
    if (!rt || !cam || !target) return false;
    const Vector3 s = cam->WorldToScreenPoint(target->position() + offset);
    if (s.z <= 0) return false;
    GameObject* parent = rt->gameObject()->parent();
    if (!parent) return false;
    const UiLayout pl = ui::LayoutOf(*parent);
    Vector2 local;
    if (!pl.ScreenToLocal({s.x, s.y}, local)) return false;
    // The marker's position counts from its anchor inside the parent's rectangle.
    const Vector2 anchor{pl.rect.x + pl.rect.w * rt->anchorMin.x, pl.rect.y + pl.rect.h * rt->anchorMin.y};
    out = {local.x - anchor.x, local.y - anchor.y, 0};
    return true;
}

void UIFollowTarget::Update() {
    RectTransform* rt = imgRec.get();
    if (!rt) return;
    Vector3 goal;
    const bool visible = ScreenGoal(goal);
    if (rt->gameObject()->activeSelf() != visible) {
        rt->gameObject()->SetActive(visible);
        if (visible) rt->SetLocalPosition(goal);  // appear on the car, not slide in from where it hid
    }
    // Covers a fraction of the remaining gap each frame, so the marker trails its goal: speed 2 at
    // 0.02 s closes 4% of it.
    if (visible) rt->SetLocalPosition(Vector3::Lerp(rt->localPosition(), goal, lerpSpeed * Time::deltaTime()));
    // Refreshed even while the marker is hidden. The cast drops the fraction, so 12.9 shows as 12.
    if (showDis && txtdis && target && player)
        txtdis->text = std::to_string(static_cast<int>(Vector3::Distance(target->position(), player->position())));
}

void UIFollowTarget::SetPlayer(Transform* t, Camera* camera) {
    player = t;
    mainCamera = camera;
}

void UIFollowTarget::SetTarget(Transform* car, const std::string& racername) {
    // A repeated call with the same car changes nothing, the name included.
    if (target.get() == car) return;
    target = car;
    if (showName && txtRacerName) txtRacerName->text = racername;
}

void UIFollowTarget::SetImgRank(int rank) {
    // A rank without an entry in sps keeps the badge already shown.
    if (!showRank || !imgrank || rank < 1 || rank > static_cast<int>(sps.size())) return;
    imgrank->sprite = sps[static_cast<size_t>(rank - 1)];
}

}  // namespace apex
