#pragma once
// Pictures for images: a texture region, loaded by name from assets/sprites/<name>.png.
#include <memory>
#include <string>

#include "platform/core/reflection.h"
#include "platform/render/draw2d.h"
#include "platform/render/texture.h"

namespace apex {

struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    RectPx rect;  // pixels inside the texture, origin bottom-left
    float width() const { return rect.w; }
    float height() const { return rect.h; }
};

class Sprites {
public:
    // Cached; throws DataError naming the file when it is missing or not a PNG.
    static std::shared_ptr<Sprite> Load(const std::string& name);
    static bool Exists(const std::string& name);
    static std::shared_ptr<Sprite> FromTexture(std::string name, std::shared_ptr<Texture> texture);
    static void Clear();
};

// Authored as the sprite's asset name, or null.
template <>
struct FieldTraits<std::shared_ptr<Sprite>> {
    static void Read(std::shared_ptr<Sprite>& v, const Json& j, ReadContext& ctx);
    static std::string Show(const std::shared_ptr<Sprite>& v) { return v ? v->name : "null"; }
    static void Copy(std::shared_ptr<Sprite>& d, const std::shared_ptr<Sprite>& s, const RemapContext&) { d = s; }
    static const char* Name() { return "sprite"; }
};

}  // namespace apex
