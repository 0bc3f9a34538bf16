/*
 * Turns an Image into textured triangles for Draw2D. Draw first fits the rectangle to the sprite's
 * aspect, then takes one of three paths: a filled part, nine patches, or a single quad. All
 * geometry is worked out in the layout's local units and passes through ToScreen only as vertices
 * are made. Texture coordinates come from a point's place in the whole rectangle, so a partly
 * filled image is cropped, not squeezed.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace apex {
namespace {
// Maps a local point inside `r` to the sprite's texture coordinates.
Vector2 UvAt(const Sprite* s, const RectPx& r, Vector2 p) {
    // A rectangle with no width or height gives 0 here instead of dividing by zero.
    float u = r.w != 0 ? (p.x - r.x) / r.w : 0, v = r.h != 0 ? (p.y - r.y) / r.h : 0;
    if (!s) return {u, v};
    const float tw = static_cast<float>(s->texture->width()), th = static_cast<float>(s->texture->height());
    return {(s->rect.x + u * s->rect.w) / tw, (s->rect.y + v * s->rect.h) / th};
}

// Draws r, but takes texture coordinates from its place inside uvr. With uvr 200 wide and r its
// left 50, u runs from 0 to 0.25 of the sprite.
void EmitRect(const UiLayout& l, const Sprite* s, const std::shared_ptr<Texture>& tex, const RectPx& r,
              const RectPx& uvr, Color c) {
    if (r.w <= 0 || r.h <= 0) return;
    Vector2 corners[4] = {l.ToScreen({r.x, r.y}), l.ToScreen({r.x, r.y + r.h}), l.ToScreen({r.x + r.w, r.y + r.h}),
                          l.ToScreen({r.x + r.w, r.y})};
    Vector2 uvs[4] = {UvAt(s, uvr, {r.x, r.y}), UvAt(s, uvr, {r.x, r.y + r.h}), UvAt(s, uvr, {r.x + r.w, r.y + r.h}),
                      UvAt(s, uvr, {r.x + r.w, r.y})};
    Draw2D::Quad(tex, corners, uvs, c);
}

// Point on the rectangle's edge in direction `deg` (0 = up, clockwise) from its centre.
Vector2 EdgePoint(const RectPx& r, float deg) {
    const float a = deg * Mathf::Deg2Rad;
    const float dx = std::sin(a), dy = std::cos(a);
    // Dividing by the larger component pushes the direction out to the edge of a square, which is
    // then stretched to r. So 45 degrees hits the top right corner whatever the rectangle's shape.
    // Sine and cosine are never both zero, so m isn't either.
    const float m = std::max(std::fabs(dx), std::fabs(dy));
    return {r.x + r.w * 0.5f * (1 + dx / m), r.y + r.h * 0.5f * (1 + dy / m)};
}
}  // namespace

RectPx Image::DrawRect(const RectPx& r) const {
    if (!preserveAspect || !sprite || sprite->rect.h <= 0 || r.w <= 0 || r.h <= 0) return r;
    const float aspect = sprite->rect.w / sprite->rect.h;
    RectPx o = r;
    if (r.w / r.h > aspect) {
        o.w = r.h * aspect;
        // The pivot is the local origin, so -r.x / r.w is its fraction across the width. A square
        // sprite in {-50, -20, 100, 40} becomes 40 wide with x = -50 + 60 * 0.5 = -20, still
        // centred on the pivot.
        o.x = r.x + (r.w - o.w) * (-r.x / r.w);  // keep the pivot's relative place
    } else {
        o.h = r.w / aspect;
        o.y = r.y + (r.h - o.h) * (-r.y / r.h);
    }
    return o;
}

void Image::SetNativeSize() {
    if (!sprite) return;
    if (RectTransform* rt = rectTransform()) rt->SetSize({sprite->rect.w, sprite->rect.h});
}

void Image::ReportState(WidgetState& s) const {
    // Reports the raw fillAmount; Draw clamps its own copy to 0..1.
    if (type == ImageType::Filled) s.fill = fillAmount;
}

void Image::Draw(const UiLayout& l) {
    const Color c = drawColor();
    if (c.a <= 0) return;
    const Sprite* s = sprite.get();
    const std::shared_ptr<Texture>& tex = s ? s->texture : Texture::White();
    const RectPx r = DrawRect(l.rect);
    if (type == ImageType::Filled) {
        const float f = std::clamp(fillAmount, 0.f, 1.f);
        if (f <= 0) return;
        if (fillMethod == FillMethod::Horizontal) {
            RectPx part = r;
            part.w = r.w * f;
            if (fillOrigin == 1) part.x = r.x + r.w - part.w;
            EmitRect(l, s, tex, part, r, c);
        } else if (fillMethod == FillMethod::Vertical) {
            RectPx part = r;
            part.h = r.h * f;
            if (fillOrigin == 1) part.y = r.y + r.h - part.h;
            EmitRect(l, s, tex, part, r, c);
        } else {
            // Fan from the centre; the corners are added so straight edges stay exact.
            const float start = std::array<float, 4>{180.f, 90.f, 0.f, 270.f}[std::clamp(fillOrigin, 0, 3)];
            const float sweep = 360.f * f * (fillClockwise ? 1.f : -1.f);
            std::vector<float> angles{0.f};
            for (int i = 1; i < 64; ++i) angles.push_back(sweep * i / 64.f);
            for (float corner : {45.f, 135.f, 225.f, 315.f}) {
                // Turns each corner into degrees travelled from the start; adding 720 keeps fmod's
                // input positive. Starting from the bottom (180) clockwise, the corner at 225 is
                // 45 along and the one at 45 is 225 along, so a half fill takes the first and
                // leaves out the second.
                float rel = std::fmod(fillClockwise ? corner - start + 720.f : start - corner + 720.f, 360.f);
                if (rel < 360.f * f) angles.push_back(fillClockwise ? rel : -rel);
            }
            angles.push_back(sweep);
            // The fan joins neighbouring points, so the corners must be sorted into sweep order.
            // An angle that appears twice only makes a triangle with no area.
            std::sort(angles.begin(), angles.end(), [&](float a, float b) { return fillClockwise ? a < b : a > b; });
            std::vector<Vertex2D> vs;
            std::vector<uint32_t> is;
            const Vector2 centre{r.x + r.w / 2, r.y + r.h / 2};
            vs.push_back({l.ToScreen(centre), UvAt(s, r, centre), c});
            for (float a : angles) {
                Vector2 p = EdgePoint(r, start + a);
                vs.push_back({l.ToScreen(p), UvAt(s, r, p), c});
            }
            // Vertex 0 is the centre, and each triangle joins it to two successive edge points.
            for (uint32_t i = 1; i + 1 < vs.size(); ++i) is.insert(is.end(), {0u, i, i + 1});
            Draw2D::Triangles(tex, vs, is);
        }
        return;
    }
    if (type == ImageType::Sliced && s && sliceBorder > 0) {
        // Nine patches: the border keeps its size (shrunk when the rectangle is too small).
        const float bx = std::min(sliceBorder, r.w / 2), by = std::min(sliceBorder, r.h / 2);
        // Clamped apart from bx and by, since the sprite may be smaller than two borders while the
        // rectangle isn't, or the other way round.
        const float ub = std::min(sliceBorder, s->rect.w / 2), vb = std::min(sliceBorder, s->rect.h / 2);
        const float xs[4] = {r.x, r.x + bx, r.x + r.w - bx, r.x + r.w},
                    ys[4] = {r.y, r.y + by, r.y + r.h - by, r.y + r.h};
        const float tw = static_cast<float>(s->texture->width()), th = static_cast<float>(s->texture->height());
        const float us[4] = {s->rect.x / tw, (s->rect.x + ub) / tw, (s->rect.x + s->rect.w - ub) / tw,
                             (s->rect.x + s->rect.w) / tw};
        const float vv[4] = {s->rect.y / th, (s->rect.y + vb) / th, (s->rect.y + s->rect.h - vb) / th,
                             (s->rect.y + s->rect.h) / th};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // Skips patches with no area. A border of 20 in a rectangle 30 wide shrinks to 15,
                // which leaves the middle column empty.
                if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                Vector2 corners[4] = {l.ToScreen({xs[i], ys[j]}), l.ToScreen({xs[i], ys[j + 1]}),
                                      l.ToScreen({xs[i + 1], ys[j + 1]}), l.ToScreen({xs[i + 1], ys[j]})};
                Vector2 uvs[4] = {{us[i], vv[j]}, {us[i], vv[j + 1]}, {us[i + 1], vv[j + 1]}, {us[i + 1], vv[j]}};
                Draw2D::Quad(tex, corners, uvs, c);
            }
        return;
    }
    // Simple images end here, as do sliced ones that have no sprite or no border.
    EmitRect(l, s, tex, r, r, c);
}

}  // namespace apex
