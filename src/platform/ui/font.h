#pragma once
// TrueType faces rasterised on demand into one coverage atlas (a byte a pixel, drawn white), cached
// per pixel size. A character comes from the first face that has it: Droid Sans Fallback has
// the CJK set but no Latin letters, so the game's font puts DejaVu Sans in front of it.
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
    // The game's font: assets/fonts/DejaVuSans.ttf then DroidSansFallbackFull.ttf (or the
    // system copies of both). Throws DataError when missing.
    static std::shared_ptr<Font> Default();
    // Faces in fallback order; vertical metrics come from the first. Throws DataError.
    static std::shared_ptr<Font> Load(const std::vector<std::string>& paths);
    ~Font();

    const std::vector<std::string>& paths() const { return paths_; }
    bool HasCharacter(uint32_t codepoint) const;
    const Glyph& GetGlyph(uint32_t codepoint, int pixelSize);
    // The pen's advance alone, without rasterising the glyph.
    float Advance(uint32_t codepoint, float pixelSize) const;
    float Ascent(int pixelSize) const;
    float Descent(int pixelSize) const;  // negative
    float LineGap(int pixelSize) const;
    float Kerning(uint32_t a, uint32_t b, int pixelSize) const;
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    // The atlas may be replaced by a taller one as glyphs come: take it after laying out.
    // Bumps when the atlas was cleared to make room; glyph rectangles from before are stale.
    uint64_t generation() const { return generation_; }

    // The atlas is this wide; it starts with kAtlasFirstRows rows (what a race or a menu uses)
    // and doubles them up to kAtlasSize before glyphs are cleared to make room.
    static constexpr int kAtlasSize = 2048;
    static constexpr int kAtlasFirstRows = 512;

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> paths_;
    std::shared_ptr<Texture> atlas_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    uint64_t generation_ = 1;
    void ResetAtlas();
    void GrowAtlas();
};

}  // namespace apex
