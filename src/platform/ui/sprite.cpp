#include "platform/ui/sprite.h"

#include <cstring>
#include <map>
#include <stb_image.h>

#include "platform/resources/assets.h"

namespace apex {
namespace {
std::map<std::string, std::shared_ptr<Sprite>>& Cache() {
    static std::map<std::string, std::shared_ptr<Sprite>> c;
    return c;
}
std::string FileOf(const std::string& name) { return "sprites/" + name + ".png"; }
}  // namespace

std::shared_ptr<Texture> Sprites::DecodePng(const std::string& bytes, std::string& error) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode";
        return nullptr;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(&rgba[(h - 1 - y) * row], data + y * row, row);  // bottom row first
    stbi_image_free(data);
    return Texture::Create(w, h, std::move(rgba), {true, false, false});
}

std::shared_ptr<Sprite> Sprites::Load(const std::string& name) {
    if (auto it = Cache().find(name); it != Cache().end()) return it->second;
    if (!Assets::IsSafeName(name)) throw DataError("sprite name \"" + name + "\" is not a valid asset name");
    auto bytes = Assets::ReadText(FileOf(name));
    if (!bytes) throw DataError(Assets::Path(FileOf(name)) + ": sprite \"" + name + "\" not found");
    std::string err;
    auto tex = DecodePng(*bytes, err);
    if (!tex) throw DataError(Assets::Path(FileOf(name)) + ": not a readable PNG (" + err + ")");
    return Cache()[name] = FromTexture(name, tex);
}

bool Sprites::Exists(const std::string& name) {
    return Cache().count(name) || (Assets::IsSafeName(name) && Assets::Exists(FileOf(name)));
}

std::shared_ptr<Sprite> Sprites::FromTexture(std::string name, std::shared_ptr<Texture> texture) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    s->texture = std::move(texture);
    return s;
}

void Sprites::Clear() { Cache().clear(); }

void FieldTraits<std::shared_ptr<Sprite>>::Read(std::shared_ptr<Sprite>& v, const Json& j, ReadContext&) {
    if (jsonv::IsNull(j)) {
        v.reset();
        return;
    }
    const std::string* s = jsonv::String(j);
    if (!s) throw FieldError("expected a sprite name, got " + jsonv::Kind(j));
    try {
        v = Sprites::Load(*s);
    } catch (const DataError& e) {
        throw FieldError(e.what());
    }
}

}  // namespace apex
