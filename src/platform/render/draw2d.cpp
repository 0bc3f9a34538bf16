/*
 * Collects a frame's 2D triangles into shared vertex and index lists, cut into commands that each
 * use one texture and one clip rectangle. BuildFrame empties the lists and runs the layers'
 * callbacks, which call the drawing methods; the renderer then reads the lists back. Everything
 * lives in one global state without locking, so layers and renderer have to use it from one
 * thread.
 */
#include "platform/render/draw2d.h"

#include <algorithm>
#include <map>

namespace apex {
namespace {
struct Layer {
    int order;
    std::function<void()> fill;
};
struct State {
    std::map<Draw2D::LayerId, Layer> layers;
    Draw2D::LayerId next = 1;
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCmd2D> commands;
    std::vector<RectPx> clips;
};
// Never destroyed: an overlay owned by a static (an SDK's advert stand-in) removes its layer
// during exit, after function statics like this one would have gone.
State& S() {
    static State* s = new State;
    return *s;
}

RectPx Intersect(RectPx a, RectPx b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not meet give size 0 instead of a negative one.
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// Starts a new command when texture or clip changes, else extends the last one.
DrawCmd2D& CommandFor(const std::shared_ptr<Texture>& tex) {
    auto& cmds = S().commands;
    const std::shared_ptr<Texture>& t = tex ? tex : Texture::White();
    bool clip = !S().clips.empty();
    RectPx cr = clip ? S().clips.back() : RectPx{};
    if (!cmds.empty()) {
        DrawCmd2D& last = cmds.back();
        bool sameClip = last.clip == clip && (!clip || (last.clipRect.x == cr.x && last.clipRect.y == cr.y &&
                                                        last.clipRect.w == cr.w && last.clipRect.h == cr.h));
        if (last.texture == t && sameClip) return last;
    }
    // The command starts at the present end of the index list, so the caller must add its indices
    // before another command is begun.
    cmds.push_back({t, static_cast<uint32_t>(S().indices.size()), 0, clip, cr});
    return cmds.back();
}
}  // namespace

Draw2D::LayerId Draw2D::AddLayer(int order, std::function<void()> fill) {
    LayerId id = S().next++;
    S().layers[id] = {order, std::move(fill)};
    return id;
}
void Draw2D::RemoveLayer(LayerId id) { S().layers.erase(id); }

void Draw2D::Quad(const std::shared_ptr<Texture>& tex, const Vector2 c[4], const Vector2 uv[4], Color color) {
    DrawCmd2D& cmd = CommandFor(tex);
    // Taken before the corners are added, since indices count from the start of the shared list:
    // with 4 vertices present the quad adds 4, 5, 6, 4, 6, 7.
    uint32_t base = static_cast<uint32_t>(S().vertices.size());
    for (int i = 0; i < 4; ++i) S().vertices.push_back({c[i], uv[i], color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) S().indices.push_back(base + i);
    cmd.indexCount += 6;
}

void Draw2D::Rect(const std::shared_ptr<Texture>& tex, RectPx r, RectPx uv, Color color) {
    const Vector2 c[4] = {{r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}};
    const Vector2 u[4] = {{uv.x, uv.y}, {uv.x, uv.y + uv.h}, {uv.x + uv.w, uv.y + uv.h}, {uv.x + uv.w, uv.y}};
    Quad(tex, c, u, color);
}

void Draw2D::FillRect(RectPx r, Color color) { Rect(Texture::White(), r, {0, 0, 1, 1}, color); }

void Draw2D::Triangles(const std::shared_ptr<Texture>& tex, const std::vector<Vertex2D>& v,
                       const std::vector<uint32_t>& idx) {
    DrawCmd2D& cmd = CommandFor(tex);
    uint32_t base = static_cast<uint32_t>(S().vertices.size());
    S().vertices.insert(S().vertices.end(), v.begin(), v.end());
    for (uint32_t i : idx) S().indices.push_back(base + i);
    cmd.indexCount += static_cast<uint32_t>(idx.size());
}

// A nested clip can only shrink the one around it.
void Draw2D::PushClip(RectPx r) { S().clips.push_back(S().clips.empty() ? r : Intersect(S().clips.back(), r)); }
void Draw2D::PopClip() {
    if (!S().clips.empty()) S().clips.pop_back();
}

void Draw2D::BuildFrame() {
    Clear();
    std::vector<std::pair<int, LayerId>> order;
    // The order is copied first, so a callback may add layers or remove others; a removed one is
    // skipped below, an added one waits for the next frame. Equal orders run by id, the order they
    // were added in.
    for (auto& [id, l] : S().layers) order.push_back({l.order, id});
    std::stable_sort(order.begin(), order.end());
    for (auto& [o, id] : order) {
        auto it = S().layers.find(id);
        if (it != S().layers.end() && it->second.fill) it->second.fill();
        // A clip left open by one layer must not cut the next.
        S().clips.clear();
    }
}

const std::vector<Vertex2D>& Draw2D::vertices() { return S().vertices; }
const std::vector<uint32_t>& Draw2D::indices() { return S().indices; }
const std::vector<DrawCmd2D>& Draw2D::commands() { return S().commands; }
void Draw2D::Clear() {
    S().vertices.clear();
    S().indices.clear();
    S().commands.clear();
    S().clips.clear();
}

}  // namespace apex
