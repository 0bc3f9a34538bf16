#pragma once
// RGBA8 image kept on the CPU; the GL backend uploads it (again) whenever its version changes,
// so headless runs and tests use the same textures.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace apex {

struct TextureOptions {
    bool linearFilter = true;
    bool mipmaps = false;
    bool repeat = false;
    bool renderTarget = false;  // drawn into by a camera on the GPU; its CPU pixels are not uploaded
};

class Texture {
public:
    Texture(int width, int height, std::vector<uint8_t> rgba, TextureOptions options = {});
    ~Texture();

    static std::shared_ptr<Texture> Create(int width, int height, std::vector<uint8_t> rgba,
                                           TextureOptions options = {});
    static std::shared_ptr<Texture> White();  // 1x1 opaque white

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    const TextureOptions& options() const { return options_; }
    // Replaces a rectangle of pixels (rows of w * 4 bytes, bottom row first like GL).
    void UpdateRegion(int x, int y, int w, int h, const uint8_t* rgba);
    uint64_t version() const { return version_; }

    // Backend bookkeeping; game code never touches these.
    mutable uint32_t gpuHandle = 0;
    mutable uint64_t gpuVersion = 0;
    // Set by the GPU backend so a texture freed on the CPU also frees its GPU copy.
    static inline void (*gpuRelease)(uint32_t handle) = nullptr;

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
    TextureOptions options_;
    uint64_t version_ = 1;
};

}  // namespace apex
