#pragma once
// A shader plus named properties. Colour properties ("_DiffuseColor", "_Color", ...), float
// properties ("_Glossiness", "_ReflectionStrength"), 2D textures with offset and scale
// ("_MainTex") and a cube map ("_ReflectionMap").
//
// Scene files give a material inline in a MeshRenderer's "material" field, or by name as
// "materials/<name>" (assets/materials/<name>.json, the same object):
//   { "shader": "Standard",                       Standard (lit) or Unlit
//     "colors":   { "_DiffuseColor": [r, g, b, a] },
//     "floats":   { "_ReflectionStrength": 0.3 },
//     "textures": { "_MainTex": { "texture": "asphalt", "offset": [0, 0], "scale": [1, 1] } },
//     "cubemap":  { "_ReflectionMap": "sky" } }
// A texture name is a procedural texture (asphalt, kerb, grass, checker, white) or a PNG path
// under the asset root ("sprites/flag.png"). A cube map name is "sky" or six PNGs
// "<name>_px.png" ... "<name>_nz.png". Each renderer gets its own copy, so painting one car never
// paints its siblings.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflection.h"
#include "platform/render/texture.h"

namespace apex {

// Six square faces: +X, -X, +Y, -Y, +Z, -Z.
class CubeMap {
public:
    std::shared_ptr<Texture> faces[6];
    std::string name;
    static std::shared_ptr<CubeMap> Sky();  // procedural sky gradient
    // Loads "<name>_px.png" ... "<name>_nz.png" under the asset root; throws FieldError.
    static std::shared_ptr<CubeMap> Load(const std::string& name);
    mutable uint32_t gpuHandle = 0;
    mutable uint64_t gpuVersion = 0;
    uint64_t version() const;
};

struct TextureSlot {
    std::shared_ptr<Texture> texture;
    std::string name;  // as authored, for `get` and messages
    Vector2 offset{0, 0};
    Vector2 scale{1, 1};
};

class Material {
public:
    explicit Material(std::string shader = "Standard");  // throws FieldError for an unknown shader
    static bool IsKnownShader(const std::string& name);

    const std::string& shader() const { return shader_; }
    void SetShader(const std::string& name);  // throws FieldError for an unknown shader

    bool HasProperty(const std::string& name) const;
    void SetColor(const std::string& name, Color c) {
        colors_[name] = c;
        revision_.Bump();
    }
    Color GetColor(const std::string& name) const;  // white when absent
    bool HasColor(const std::string& name) const { return colors_.count(name) != 0; }
    void SetFloat(const std::string& name, float v) {
        floats_[name] = v;
        revision_.Bump();
    }
    float GetFloat(const std::string& name, float def = 0) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture> t, std::string label = {});
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    void SetTextureOffset(const std::string& name, Vector2 o);
    void SetTextureScale(const std::string& name, Vector2 s);
    const TextureSlot* textureSlot(const std::string& name) const;
    void SetCubeMap(const std::string& name, std::shared_ptr<CubeMap> c) {
        cubes_[name] = std::move(c);
        revision_.Bump();
    }
    std::shared_ptr<CubeMap> GetCubeMap(const std::string& name) const;

    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, TextureSlot>& textures() const { return textures_; }
    const std::map<std::string, std::shared_ptr<CubeMap>>& cubeMaps() const { return cubes_; }

    // Throws FieldError naming the property at fault.
    static std::shared_ptr<Material> FromJson(const Json& j);
    std::string Describe() const;

    // Changes with every edit, and a copy gets its own, so whoever keeps data made from a
    // material (a merged batch) can tell when it is stale.
    uint64_t revision() const { return revision_.value; }

private:
    struct Revision {
        uint64_t value = Next();
        Revision() = default;
        Revision(const Revision&) : value(Next()) {}
        Revision& operator=(const Revision&) {
            value = Next();
            return *this;
        }
        void Bump() { value = Next(); }
        static uint64_t Next() {
            static std::atomic<uint64_t> counter{0};
            return ++counter;
        }
    };
    Revision revision_;
    std::string shader_;
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
    std::map<std::string, TextureSlot> textures_;
    std::map<std::string, std::shared_ptr<CubeMap>> cubes_;
};

// Texture by authored name: procedural ones or PNG files under the asset root. Cached; throws
// FieldError.
class Textures {
public:
    static std::shared_ptr<Texture> Get(const std::string& name);
    static bool IsProcedural(const std::string& name);
    // Largest image the game decodes: side in pixels and file size.
    static constexpr int kMaxImageSide = 8192;
    static constexpr size_t kMaxImageFileBytes = size_t{64} << 20;
    // Decodes a PNG into RGBA rows, bottom row first; throws FieldError.
    static std::shared_ptr<Texture> LoadFile(const std::string& path, TextureOptions options = {true, true, true});
    // The same from bytes in memory; null with `error` set when they are not an image.
    static std::shared_ptr<Texture> Decode(const std::string& bytes, TextureOptions options, std::string& error);
    // `t` was decoded from the PNG at `path`: its pixels can be read from there again, so the
    // CPU copy goes once the GPU has its own.
    static void ReadAgainFrom(Texture& t, const std::string& path);
    static std::shared_ptr<Texture> Asphalt(int size = 256);
    static std::shared_ptr<Texture> Kerb(int size = 64);
    static std::shared_ptr<Texture> Grass(int size = 256);
    static std::shared_ptr<Texture> Checker(int size = 64);
    static void ClearCache();
    // Forgets the cached textures nothing else holds (the low-memory notice); they load again.
    static void ReleaseUnused();
};

template <>
struct FieldTraits<std::shared_ptr<Material>> {
    static void Read(std::shared_ptr<Material>& v, const Json& j, ReadContext& ctx);
    static std::string Show(const std::shared_ptr<Material>& v);
    static void Copy(std::shared_ptr<Material>& d, const std::shared_ptr<Material>& s, const RemapContext&) {
        d = s ? std::make_shared<Material>(*s) : nullptr;
    }
    static const char* Name() { return "material"; }
};

}  // namespace apex
