#pragma once
// A TrueType font rasterised on demand into one RGBA atlas (white, coverage in alpha). Glyphs
// are cached per pixel size; Latin and CJK come from the same file.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/draw2d.h"
#include "platform/render/texture.h"

namespace apex {

struct Glyph {
    bool present = false;  // the font has the character (else a tofu box would show; we skip it)
    RectPx atlasRect;      // pixels in the atlas
    float left = 0, bottom = 0, width = 0, height = 0;  // pixels relative to the pen on the baseline, y up
    float advance = 0;
};

class Font {
public:
    // The game's font: assets/fonts/DroidSansFallbackFull.ttf. Throws DataError when missing.
    static std::shared_ptr<Font> Default();
    static std::shared_ptr<Font> Load(const std::string& path);  // throws DataError
    ~Font();

    const std::string& path() const { return path_; }
    bool HasCharacter(uint32_t codepoint) const;
    const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
    float Ascent(int pixelSize) const;
    float Descent(int pixelSize) const;  // negative
    float LineGap(int pixelSize) const;
    float Kerning(uint32_t a, uint32_t b, int pixelSize) const;
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    // Bumps when the atlas was cleared to make room; glyph rectangles from before are stale.
    uint64_t generation() const { return generation_; }

    static constexpr int kAtlasSize = 2048;

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::vector<uint8_t> data_;
    std::shared_ptr<Texture> atlas_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    uint64_t generation_ = 1;
    void ResetAtlas();
};

}  // namespace apex
