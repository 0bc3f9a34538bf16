#include "platform/ui/sprite.h"

#include <map>

#include "platform/core/app_events.h"
#include "platform/render/material.h"
#include "platform/resources/assets.h"

namespace apex {
namespace {
// The low-memory subscription is made on the first call. A use count of 1 means that only the
// cache still holds the sprite.
std::map<std::string, std::shared_ptr<Sprite>>& Cache() {
    static std::map<std::string, std::shared_ptr<Sprite>> c;
    // Sprites an image still shows stay; the rest load again when asked for.
    static const AppEvents::Subscription lowMemory = AppEvents::SubscribeEngine(
        AppEvent::LowMemory, [] { std::erase_if(c, [](const auto& e) { return e.second.use_count() == 1; }); });
    return c;
}
std::string FileOf(const std::string& name) { return "sprites/" + name + ".png"; }
}  // namespace

std::shared_ptr<Sprite> Sprites::Load(const std::string& name) {
    if (auto it = Cache().find(name); it != Cache().end()) return it->second;
    if (!Assets::IsSafeName(name)) throw DataError("sprite name \"" + name + "\" is not a valid asset name");
    auto bytes = Assets::ReadText(FileOf(name));
    if (!bytes) throw DataError(Assets::Path(FileOf(name)) + ": sprite \"" + name + "\" not found");
    std::string err;
    auto tex = Textures::Decode(*bytes, {true, false, false}, err);
    if (!tex) throw DataError(Assets::Path(FileOf(name)) + ": not a readable PNG (" + err + ")");
    // Decoded here so a damaged file fails the load; the pixels are read again when the sprite is
    // first drawn (well under a millisecond for the game's sprites), so those never shown cost nothing.
    Textures::ReadAgainFrom(*tex, Assets::Path(FileOf(name)));
    tex->ReleasePixels();
    return Cache()[name] = FromTexture(name, tex);
}

bool Sprites::Exists(const std::string& name) {
    // The file is not decoded here, so Load can still throw for a name that exists.
    return Cache().count(name) || (Assets::IsSafeName(name) && Assets::Exists(FileOf(name)));
}

std::shared_ptr<Sprite> Sprites::FromTexture(std::string name, std::shared_ptr<Texture> texture) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    // The size must be read before the texture pointer is moved away below; the texture must not
    // be null.
    s->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    s->texture = std::move(texture);
    return s;
}

void Sprites::Clear() { Cache().clear(); }

// Load throws before the assignment, so a failed read leaves the old sprite in place.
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
