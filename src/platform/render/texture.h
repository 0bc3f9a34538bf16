#pragma once
// Image kept on the CPU; the GL backend uploads it (again) whenever its version changes,
// so headless runs and tests use the same textures. A texture that can read its pixels again
// (from the file it came from) lets the backend drop them once the GPU holds its copy.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace apex {

enum class TextureFormat : uint8_t {
    Rgba8,     // four bytes a pixel
    Coverage8  // one byte a pixel, drawn as white with that byte as alpha (glyph atlases)
};

struct TextureOptions {
    bool linearFilter = true;
    bool mipmaps = false;
    bool repeat = false;
    bool renderTarget = false;  // drawn into by a camera on the GPU; its CPU pixels are not uploaded
    TextureFormat format = TextureFormat::Rgba8;
};

// Pixels, bottom row first.
struct TextureRegion {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const TextureRegion&) const = default;
};

class Texture {
public:
    // `pixels` holds rows of width * BytesPerPixel bytes, bottom row first like GL.
    Texture(int width, int height, std::vector<uint8_t> pixels, TextureOptions options = {});
    ~Texture();

    static std::shared_ptr<Texture> Create(int width, int height, std::vector<uint8_t> pixels,
                                           TextureOptions options = {});
    static std::shared_ptr<Texture> White();  // 1x1 opaque white

    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerPixel() const { return options_.format == TextureFormat::Coverage8 ? 1 : 4; }
    // Read again from the texture's source when they were released.
    const std::vector<uint8_t>& pixels() const;
    const TextureOptions& options() const { return options_; }
    // Replaces a rectangle of pixels (rows of w * BytesPerPixel bytes, bottom row first like GL).
    void UpdateRegion(int x, int y, int w, int h, const uint8_t* pixels);
    uint64_t version() const { return version_; }
    // The rectangle covering every change since `version`: empty when nothing changed, the whole
    // texture when `version` is older than the changes remembered. Changes collect from the
    // first one after the GPU copy (`gpuVersion`) was last brought up to date.
    TextureRegion ChangedSince(uint64_t version) const;

    // Where the pixels can be read again: `what` names it for the log, `read` returns
    // width * height * BytesPerPixel bytes (anything else is a fault: the texture turns
    // transparent and the log says why). Cleared by UpdateRegion, the pixels being our own then.
    using PixelSource = std::function<std::vector<uint8_t>(std::string& error)>;
    void SetSource(std::string what, PixelSource read);
    // Frees the CPU pixels when a source can give them back; the GPU backend calls it once its
    // copy is up to date.
    void ReleasePixels() const;
    bool holdsPixels() const { return !released_; }

    // Backend bookkeeping; game code never touches these.
    mutable uint32_t gpuHandle = 0;
    mutable uint64_t gpuVersion = 0;
    // Set by the GPU backend so a texture freed on the CPU also frees its GPU copy.
    static inline void (*gpuRelease)(uint32_t handle) = nullptr;

private:
    int width_, height_;
    mutable std::vector<uint8_t> pixels_;
    mutable bool released_ = false;
    std::string sourceName_;
    PixelSource source_;
    TextureOptions options_;
    uint64_t version_ = 1;
    uint64_t changedFrom_ = 0;  // the version `changed_` collects changes after
    TextureRegion changed_;
};

// The next level of a mip chain below `pixels` (width x height texels of `channels` bytes): half
// the size on each side (at least 1), each texel the rounded mean of the 2x2 block above it. An
// odd side's last row or column joins the block at its edge, so no texel is left out.
std::vector<uint8_t> HalveImage(const uint8_t* pixels, int width, int height, int channels);

}  // namespace apex
