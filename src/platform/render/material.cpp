/*
 * Builds materials from JSON and supplies the textures and cube maps they name, either computed by
 * formula or decoded from PNG files under the assets. A material field is read by
 * Material::FromJson, which asks Textures::Get and CubeMap::Load for images; these two share one
 * mutex-guarded cache, so materials naming the same image normally share one object. Bad input
 * travels up as a FieldError that gains the field or file name on its way. Pixel rows run bottom
 * first, in computed and decoded images alike.
 */
#include "platform/render/material.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/core/app_events.h"
#include "platform/core/json_private.h"
#include "platform/resources/assets.h"

namespace apex {

// ---- Material ----

Material::Material(std::string shader) { SetShader(shader); }

bool Material::IsKnownShader(const std::string& n) { return n == "Standard" || n == "Unlit"; }

// Checks before it assigns, so a refused name leaves the shader and the revision as they were. The
// constructor goes through here too and therefore throws on an unknown name.
void Material::SetShader(const std::string& n) {
    if (!IsKnownShader(n)) throw FieldError("unknown shader \"" + n + "\" (Standard or Unlit)");
    shader_ = n;
    revision_.Bump();
}

// The four kinds live in separate maps, so one name may exist as a colour and a texture at once. A
// texture slot counts even when it only has an offset or scale and no texture yet.
bool Material::HasProperty(const std::string& n) const {
    return colors_.count(n) || floats_.count(n) || textures_.count(n) || cubes_.count(n);
}
// A colour that was never set reads as white; use HasProperty to tell that from a white that was
// set.
Color Material::GetColor(const std::string& n) const {
    auto it = colors_.find(n);
    return it == colors_.end() ? Color::white() : it->second;
}
float Material::GetFloat(const std::string& n, float def) const {
    auto it = floats_.find(n);
    return it == floats_.end() ? def : it->second;
}
// Replaces only the texture and its label: an offset or scale already set on the slot stays. The
// label is what Describe prints.
void Material::SetTexture(const std::string& n, std::shared_ptr<Texture> t, std::string label) {
    TextureSlot& s = textures_[n];
    s.texture = std::move(t);
    s.name = std::move(label);
    revision_.Bump();
}
std::shared_ptr<Texture> Material::GetTexture(const std::string& n) const {
    auto it = textures_.find(n);
    return it == textures_.end() ? nullptr : it->second.texture;
}
// Creates the slot when the name is new, so offset and scale may be set before the texture.
// GetTexture still returns null for such a slot.
void Material::SetTextureOffset(const std::string& n, Vector2 o) {
    textures_[n].offset = o;
    revision_.Bump();
}
void Material::SetTextureScale(const std::string& n, Vector2 s) {
    textures_[n].scale = s;
    revision_.Bump();
}
// Points at the stored slot rather than a copy, so later setter calls show through it; it must not
// be used after the material is gone. Null means no slot, while a slot may itself hold a null
// texture.
const TextureSlot* Material::textureSlot(const std::string& n) const {
    auto it = textures_.find(n);
    return it == textures_.end() ? nullptr : &it->second;
}
std::shared_ptr<CubeMap> Material::GetCubeMap(const std::string& n) const {
    auto it = cubes_.find(n);
    return it == cubes_.end() ? nullptr : it->second;
}

namespace {
// `where` is the field's path, put in front of the error text. Three numbers leave alpha at 1: [1,
// 0.5, 0] becomes (1, 0.5, 0, 1). Values are not clamped here.
Color ReadColor(const JsonNode& v, const std::string& where) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4))
        throw FieldError(where + ": expected [r, g, b] or [r, g, b, a]");
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) throw FieldError(where + ": expected numbers");
        c[i] = v[i].get<float>();
    }
    return {c[0], c[1], c[2], c[3]};
}
Vector2 ReadVec2(const JsonNode& v, const std::string& where) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        throw FieldError(where + ": expected [x, y]");
    return {v[0].get<float>(), v[1].get<float>()};
}
// Returns a reference either into `j` or to the caller's `empty`, so both must outlive its use. An
// absent section thus loops zero times in FromJson, while one of the wrong type is an error.
const JsonNode& Section(const JsonNode& j, const char* key, const JsonNode& empty) {
    auto it = j.find(key);
    if (it == j.end()) return empty;
    if (!it->is_object()) throw FieldError(std::string("\"") + key + "\": expected an object of named properties");
    return *it;
}
}  // namespace

// Gives back a complete material or throws; a half-filled one is dropped with the exception.
std::shared_ptr<Material> Material::FromJson(const Json& in) {
    const JsonNode& j = *in;
    if (!j.is_object()) throw FieldError(std::string("expected a material object, got ") + j.type_name());
    // Unknown keys are refused, so a misspelt section is reported instead of being silently
    // ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "shader" && it.key() != "colors" && it.key() != "floats" && it.key() != "textures" &&
            it.key() != "cubemap")
            throw FieldError("material has no field \"" + it.key() + "\" (shader, colors, floats, textures, cubemap)");
    auto m = std::make_shared<Material>();
    if (auto s = j.find("shader"); s != j.end()) {
        if (!s->is_string()) throw FieldError("\"shader\": expected a name");
        m->SetShader(s->get<std::string>());
    }
    // Has to be a named local: Section hands back a reference to it, and the loops below iterate
    // over that reference.
    const JsonNode empty = JsonNode::object();
    for (auto& [k, v] : Section(j, "colors", empty).items()) m->SetColor(k, ReadColor(v, "\"colors\"." + k));
    for (auto& [k, v] : Section(j, "floats", empty).items()) {
        if (!v.is_number()) throw FieldError("\"floats\"." + k + ": expected a number");
        m->SetFloat(k, v.get<float>());
    }
    for (auto& [k, v] : Section(j, "textures", empty).items()) {
        const std::string where = "\"textures\"." + k;
        std::string name;
        // A texture given as a plain name keeps these defaults, so "grass" means the same as
        // {"texture": "grass"} with offset 0, 0 and scale 1, 1.
        Vector2 off{0, 0}, scale{1, 1};
        if (v.is_string()) {
            name = v.get<std::string>();
        } else if (v.is_object()) {
            for (auto it = v.begin(); it != v.end(); ++it)
                if (it.key() != "texture" && it.key() != "offset" && it.key() != "scale")
                    throw FieldError(where + " has no field \"" + it.key() + "\" (texture, offset, scale)");
            auto t = v.find("texture");
            if (t == v.end() || !t->is_string()) throw FieldError(where + ": needs \"texture\": a name");
            name = t->get<std::string>();
            if (auto o = v.find("offset"); o != v.end()) off = ReadVec2(*o, where + ".offset");
            if (auto s = v.find("scale"); s != v.end()) scale = ReadVec2(*s, where + ".scale");
        } else {
            throw FieldError(where + ": expected a texture name or {\"texture\": ...}");
        }
        // Get knows the image's name but not the property that asked for it; the rethrow adds
        // that.
        try {
            m->SetTexture(k, Textures::Get(name), name);
        } catch (const FieldError& e) {
            throw FieldError(where + ": " + e.what());
        }
        m->SetTextureOffset(k, off);
        m->SetTextureScale(k, scale);
    }
    for (auto& [k, v] : Section(j, "cubemap", empty).items()) {
        if (!v.is_string()) throw FieldError("\"cubemap\"." + k + ": expected a cube map name");
        const std::string n = v.get<std::string>();
        try {
            // "sky" is built in code and wins over files, so cube map files with that base name
            // cannot be reached from a material.
            m->SetCubeMap(k, n == "sky" ? CubeMap::Sky() : CubeMap::Load(n));
        } catch (const FieldError& e) {
            throw FieldError("\"cubemap\"." + k + ": " + e.what());
        }
    }
    return m;
}

// Starts with the shader, then lists colours, floats, textures and cube maps in turn. A slot
// without a label prints as <texture>, even when its texture is null.
std::string Material::Describe() const {
    std::string s = shader_;
    for (auto& [k, c] : colors_) s += " " + k + "=" + ToString(c);
    for (auto& [k, f] : floats_) s += " " + k + "=" + ShowFloat(f);
    for (auto& [k, t] : textures_) s += " " + k + "=" + (t.name.empty() ? std::string("<texture>") : t.name);
    for (auto& [k, c] : cubes_) s += " " + k + "=" + (c ? c->name : std::string("null"));
    return s;
}

// Accepts null, an inline object or the name of a material file. `v` is assigned only after
// FromJson succeeds, so a failed read keeps the old material. Each read of a file name builds a
// new Material: two fields naming the same file do not share one, though their textures come from
// the cache.
void FieldTraits<std::shared_ptr<Material>>::Read(std::shared_ptr<Material>& v, const Json& in, ReadContext&) {
    const JsonNode& j = *in;
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        // rfind with position 0 is a prefix test. "materials/road" passes it and is read from
        // "materials/road.json"; the extension is not part of the name.
        if (name.rfind("materials/", 0) != 0 || !Assets::IsSafeName(name))
            throw FieldError("expected a material object or \"materials/<name>\", got \"" + name + "\"");
        auto text = Assets::ReadText(name + ".json");
        if (!text) throw FieldError("no material file " + name + ".json");
        JsonNode parsed;
        // A syntax error in the file arrives as DataError and is turned into FieldError, the type
        // used for the other failures here.
        try {
            parsed = ParseJsonText(name + ".json", *text);
        } catch (const DataError& e) {
            throw FieldError(e.what());
        }
        try {
            v = Material::FromJson(parsed);
        } catch (const FieldError& e) {
            throw FieldError(name + ".json: " + e.what());
        }
        return;
    }
    // Anything else lands here too; FromJson refuses a number or an array and names the type it
    // got.
    v = Material::FromJson(j);
}
std::string FieldTraits<std::shared_ptr<Material>>::Show(const std::shared_ptr<Material>& v) {
    return v ? v->Describe() : "null";
}

// ---- Textures ----

namespace {
// `mu` guards both maps; code here takes it around each lookup or change and not while an image is
// loaded.
struct Cache {
    std::mutex mu;
    std::map<std::string, std::shared_ptr<Texture>> textures;
    std::map<std::string, std::shared_ptr<CubeMap>> cubes;
};
// Both statics are set up on the first call. The subscription comes after the cache, so at exit it
// is destroyed first and its handler does not outlive the maps it works on.
Cache& C() {
    static Cache c;
    static const AppEvents::Subscription lowMemory =
        AppEvents::SubscribeEngine(AppEvent::LowMemory, [] { Textures::ReleaseUnused(); });
    return c;
}
// Deterministic value noise: procedural textures must look the same every run.
float Hash(int x, int y, int seed) {
    // Unsigned arithmetic makes the overflow wrap in a defined way, for negative coordinates too.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps 24 bits, which a float holds exactly. The result runs from 0 to 1, both ends included.
    return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / static_cast<float>(0xffffff);
}
// Blends the hashes of the four lattice points around (x, y). The lattice repeats every `period`
// cells, which lets a texture tile; `period` is a divisor and must be at least 1.
float Noise(float x, float y, int period, int seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // The double modulo brings negatives into range, as % keeps the sign in C++: with period 4, -1
    // gives 3 and 4 gives 0.
    auto h = [&](int a, int b) {
        return Hash(((a % period) + period) % period, ((b % period) + period) % period, seed);
    };
    // Smoothstep weights, 0.25 becoming about 0.156: the slope is zero at lattice points, so
    // neighbouring cells join without a crease.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = h(x0, y0) + (h(x0 + 1, y0) - h(x0, y0)) * sx;
    float b = h(x0, y0 + 1) + (h(x0 + 1, y0 + 1) - h(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}
// Clamps, then rounds to nearest: 0.5 gives 128, and 1 gives 255.5, cut to 255.
uint8_t U8(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
// Calls `f` once per pixel, row 0 being the bottom one.
std::shared_ptr<Texture> Make(int w, int h, const std::function<Color(int, int)>& f) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color c = f(x, y);
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = U8(c.r), p[1] = U8(c.g), p[2] = U8(c.b), p[3] = U8(c.a);
        }
    return Texture::Create(w, h, std::move(px), {true, true, true});
}
}  // namespace

std::shared_ptr<Texture> Textures::Asphalt(int n) {
    return Make(n, n, [n](int x, int y) {
        // Fine grain has cells of 2 pixels, coarse patches of 16. The periods are the number of
        // cells across, so the pattern meets itself at the edges when n is a multiple of 16; n
        // must be at least 16 to keep the coarse period above 0.
        float fine = Noise(x * 0.5f, y * 0.5f, n / 2, 1), coarse = Noise(x / 16.f, y / 16.f, n / 16, 2);
        float v = 0.26f + 0.10f * fine + 0.06f * coarse;
        // Picks roughly 1.5% of the pixels; the base value before this lies between 0.26 and 0.42.
        if (Hash(x, y, 3) > 0.985f) v += 0.15f;  // light grit
        return Color{v, v, v * 1.03f, 1};
    });
}
std::shared_ptr<Texture> Textures::Kerb(int n) {
    // Red and white bands along v, one pair per texture repeat.
    return Make(8, n, [n](int, int y) {
        return y < n / 2 ? Color{0.85f, 0.1f, 0.1f, 1} : Color{0.95f, 0.95f, 0.95f, 1};
    });
}
std::shared_ptr<Texture> Textures::Grass(int n) {
    return Make(n, n, [n](int x, int y) {
        // std::max keeps the second period at 1 when n is below 20, where n / 20 would be 0 and
        // Noise would divide by it.
        float a = Noise(x * 0.7f, y * 0.7f, static_cast<int>(n * 0.7f), 4),
              b = Noise(x / 20.f, y / 20.f, std::max(1, n / 20), 5);
        return Color{0.18f + 0.08f * a, 0.42f + 0.15f * a + 0.08f * b, 0.12f + 0.05f * b, 1};
    });
}
std::shared_ptr<Texture> Textures::Checker(int n) {
    return Make(n, n, [n](int x, int y) {
        // Integer division sorts pixels into 8 cells a side: with n = 64, x = 7 is in cell 0 and x
        // = 8 in cell 1. An even sum is white, so the bottom left cell is white.
        bool on = ((x * 8 / n) + (y * 8 / n)) % 2 == 0;
        return on ? Color::white() : Color{0.1f, 0.1f, 0.1f, 1};
    });
}

// These are the names Get makes without a file; a new one must be added in both places.
bool Textures::IsProcedural(const std::string& n) {
    return n == "asphalt" || n == "kerb" || n == "grass" || n == "checker" || n == "white";
}

namespace {
// PNG bytes to RGBA rows, bottom row first; false with `error` set.
bool DecodePng(const std::string& bytes, int& w, int& h, std::vector<uint8_t>& px, std::string& error) {
    int comp = 0;
    // Only PNG ships; the header's size is checked before the decoder allocates for it, so a
    // tiny file cannot ask for gigabytes.
    static const char kPng[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.compare(0, 8, kPng, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    if (bytes.size() > Textures::kMaxImageFileBytes) {
        error = "file larger than " + std::to_string(Textures::kMaxImageFileBytes >> 20) + " MB";
        return false;
    }
    // The first chunk is IHDR: width and height, big-endian, at bytes 16 and 20.
    if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) {
        error = "PNG without its header chunk";
        return false;
    }
    // The cast to uint8_t matters where char is signed: a byte of 0x80 or more would otherwise set
    // all the higher bits. Bytes 0, 0, 2, 0 give 512.
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    const uint32_t side = static_cast<uint32_t>(Textures::kMaxImageSide);
    if (be32(16) == 0 || be32(20) == 0 || be32(16) > side || be32(20) > side) {
        error = std::to_string(be32(16)) + "x" + std::to_string(be32(20)) + " pixels is beyond " +
                std::to_string(side) + "x" + std::to_string(side);
        return false;
    }
    // The 4 asks stb for RGBA whatever the file holds; `comp` receives the file's own channel
    // count and is not used. stb takes the length as an int, so kMaxImageFileBytes must stay
    // within that range.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &comp, 4);
    if (!data) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode";
        return false;
    }
    // Files store the top row first; textures keep the bottom row first, like GL. Flipped here
    // rather than through stb's global flag, which other loaders share.
    const size_t stride = static_cast<size_t>(w) * 4;
    px.resize(stride * h);
    // With h = 4, file row 0 goes to row 3 and file row 3 to row 0.
    for (int y = 0; y < h; ++y) std::memcpy(&px[(h - 1 - y) * stride], data + y * stride, stride);
    stbi_image_free(data);
    return true;
}

bool ReadBytes(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The buffer iterators do not touch the stream's state, so this tells whether the file opened.
    // An empty file returns true and is then turned down by DecodePng.
    return static_cast<bool>(in);
}
}  // namespace

std::shared_ptr<Texture> Textures::Decode(const std::string& bytes, TextureOptions options, std::string& error) {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!DecodePng(bytes, w, h, px, error)) return nullptr;
    return Texture::Create(w, h, std::move(px), options);
}

// Gives the texture a function that reads and decodes the file anew. It owns a copy of the path,
// so the caller's string may go. On failure it sets `error` and returns no pixels, since DecodePng
// fills `px` only after decoding has worked.
void Textures::ReadAgainFrom(Texture& t, const std::string& path) {
    t.SetSource(path, [path](std::string& error) {
        std::string bytes;
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        if (!ReadBytes(path, bytes))
            error = "cannot open the file";
        else
            DecodePng(bytes, w, h, px, error);
        return px;
    });
}

std::shared_ptr<Texture> Textures::LoadFile(const std::string& path, TextureOptions options) {
    std::string bytes;
    // An empty `error` stands for success so far; Decode fills it in when it returns null.
    std::string error = ReadBytes(path, bytes) ? "" : "cannot open the file";
    auto t = error.empty() ? Decode(bytes, options, error) : nullptr;
    if (!t) throw FieldError("cannot read image \"" + path + "\": " + error);
    ReadAgainFrom(*t, path);
    return t;
}

// Returns the cached texture or makes and caches it; a failure throws before the cache is touched.
// The lock is released while the texture is made, so a slow file does not block other names. Two
// threads missing the same name at once each make one, and the later store replaces the earlier.
std::shared_ptr<Texture> Textures::Get(const std::string& name) {
    {
        std::lock_guard<std::mutex> l(C().mu);
        auto it = C().textures.find(name);
        if (it != C().textures.end()) return it->second;
    }
    std::shared_ptr<Texture> t;
    if (name == "asphalt")
        t = Asphalt();
    else if (name == "kerb")
        t = Kerb();
    else if (name == "grass")
        t = Grass();
    else if (name == "checker")
        t = Checker();
    else if (name == "white")
        t = Texture::White();
    else {
        // The length test comes before substr, which would throw on a name shorter than 4; "a.png"
        // is the shortest that passes.
        if (!Assets::IsSafeName(name) || name.size() < 5 || name.substr(name.size() - 4) != ".png")
            throw FieldError("unknown texture \"" + name +
                             "\" (asphalt, kerb, grass, checker, white or a .png under the assets)");
        if (!Assets::Exists(name)) throw FieldError("no image file \"" + name + "\" under the assets");
        t = LoadFile(Assets::Path(name));
    }
    std::lock_guard<std::mutex> l(C().mu);
    C().textures[name] = t;
    return t;
}

// Textures a material still draws with stay cached (dropping them would only load a twin).
void Textures::ReleaseUnused() {
    // A use count of 1 means the cache is the sole owner. Faces read by CubeMap::Load are not in
    // the texture map and go with their cube map; the sky is in neither map and stays.
    std::lock_guard<std::mutex> l(C().mu);
    std::erase_if(C().textures, [](const auto& e) { return e.second.use_count() == 1; });
    std::erase_if(C().cubes, [](const auto& e) { return e.second.use_count() == 1; });
}

// Materials keep the images they hold, but the next Get of such a name loads a separate object.
void Textures::ClearCache() {
    std::lock_guard<std::mutex> l(C().mu);
    C().textures.clear();
    C().cubes.clear();
}

// ---- Cube maps ----

uint64_t CubeMap::version() const {
    uint64_t v = 0;
    // A missing face counts as 0. As long as face versions only grow, the sum changes whenever a
    // face does.
    for (auto& f : faces) v += f ? f->version() : 0;
    return v;
}

// Built on the first call and shared from then on; the static keeps it alive, outside the cache.
// Face order is +X, -X, +Y, -Y, +Z, -Z, the same as the suffixes in Load.
std::shared_ptr<CubeMap> CubeMap::Sky() {
    static std::shared_ptr<CubeMap> sky = [] {
        auto c = std::make_shared<CubeMap>();
        c->name = "sky";
        const int n = 32;
        for (int f = 0; f < 6; ++f)
            c->faces[f] = Make(n, n, [f, n](int, int y) {
                // Height on the face: +Y is all sky, -Y all ground, sides blend bottom to top.
                float t = f == 2 ? 1.f : f == 3 ? 0.f : static_cast<float>(y) / (n - 1);
                // On a side face row 0 has t = 0, plain ground, and row 31 has t = 1, plain
                // zenith. Row 16 has t = 0.516, about 3% of the way from horizon to zenith.
                Color ground{0.35f, 0.32f, 0.28f, 1}, horizon{0.85f, 0.9f, 0.95f, 1}, zenith{0.35f, 0.55f, 0.9f, 1};
                return t < 0.5f ? Color::Lerp(ground, horizon, t * 2) : Color::Lerp(horizon, zenith, (t - 0.5f) * 2);
            });
        return c;
    }();
    return sky;
}

// `name` is the common start of six files: "a/b" needs "a/b_px.png" through "a/b_nz.png". The map
// is cached only once all six faces are loaded and checked, so a failed load leaves nothing behind
// in the cache.
std::shared_ptr<CubeMap> CubeMap::Load(const std::string& name) {
    {
        std::lock_guard<std::mutex> l(C().mu);
        auto it = C().cubes.find(name);
        if (it != C().cubes.end()) return it->second;
    }
    if (!Assets::IsSafeName(name)) throw FieldError("bad cube map name \"" + name + "\"");
    static const char* suffix[6] = {"_px.png", "_nx.png", "_py.png", "_ny.png", "_pz.png", "_nz.png"};
    auto c = std::make_shared<CubeMap>();
    c->name = name;
    for (int f = 0; f < 6; ++f) {
        std::string rel = name + suffix[f];
        if (!Assets::Exists(rel)) throw FieldError("cube map \"" + name + "\" lacks the face file \"" + rel + "\"");
        c->faces[f] = Textures::LoadFile(Assets::Path(rel), {true, false, false});
        // Face 0 is loaded first, so its width is there to compare against; for face 0 itself only
        // the square test counts.
        if (c->faces[f]->width() != c->faces[f]->height() || c->faces[f]->width() != c->faces[0]->width())
            throw FieldError("cube map \"" + name + "\" faces must be equal squares");
    }
    std::lock_guard<std::mutex> l(C().mu);
    C().cubes[name] = c;
    return c;
}

}  // namespace apex
