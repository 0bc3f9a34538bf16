#pragma once
// Screen-space drawing for the UI, the developer overlay and full-screen stand-ins. Layers
// register a fill callback; each rendered frame the renderer clears the list, calls the layers
// in ascending order, then draws the triangles over the 3D view in submission order.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace apex {

struct Vertex2D {
    Vector2 position;  // pixels, origin bottom-left
    Vector2 uv;        // texture coordinates, origin bottom-left
    Color color;
};

struct RectPx {
    float x = 0, y = 0, w = 0, h = 0;  // origin bottom-left
};

struct DrawCmd2D {
    std::shared_ptr<Texture> texture;  // never null (White() for flat colour)
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool clip = false;
    RectPx clipRect;
};

class Draw2D {
public:
    using LayerId = int;
    // `order`: UI 0..999, developer overlay 10000, full-screen stand-ins 20000.
    static LayerId AddLayer(int order, std::function<void()> fill);
    static void RemoveLayer(LayerId id);

    // Corners: bottom-left, top-left, top-right, bottom-right.
    static void Quad(const std::shared_ptr<Texture>& texture, const Vector2 corners[4], const Vector2 uvs[4],
                     Color color);
    static void Rect(const std::shared_ptr<Texture>& texture, RectPx rect, RectPx uvRect, Color color);
    static void FillRect(RectPx rect, Color color);
    static void Triangles(const std::shared_ptr<Texture>& texture, const std::vector<Vertex2D>& vertices,
                          const std::vector<uint32_t>& indices);
    static void PushClip(RectPx rect);
    static void PopClip();

    // Renderer side.
    static void BuildFrame();  // clears, then runs every layer
    static const std::vector<Vertex2D>& vertices();
    static const std::vector<uint32_t>& indices();
    static const std::vector<DrawCmd2D>& commands();
    static void Clear();
};

}  // namespace apex
