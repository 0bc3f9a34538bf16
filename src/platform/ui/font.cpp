/*
 * Loads a stack of TrueType faces and turns characters into glyph rectangles packed in one
 * coverage texture. Loading keeps the usable faces in the order given, and each lookup walks them
 * in that order, so later faces only fill gaps in earlier ones. A glyph is rasterized the first
 * time it is asked for at a size, then served from a cache. Cache, texture and packing position
 * belong together: a full texture resets all three and raises the generation, after which
 * rectangles handed out earlier no longer hold.
 */
#include "platform/ui/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/resources/assets.h"
#include "platform/resources/mapped_file.h"
#include "platform/ui/font_check.h"

namespace apex {

struct Face {
    // Must live as long as `info`, which keeps pointing into these bytes instead of copying them.
    MappedFile file;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    int numGlyphs = 0;
    // `px` is the size of the em square, not the ascent-to-descent height: with 2048 units per em,
    // 32 px gives 1/64, so an advance of 1024 units becomes 16 px.
    float ScaleFor(float px) const { return stbtt_ScaleForMappingEmToPixels(&info, px); }
};
struct Font::Impl {
    std::vector<std::unique_ptr<Face>> faces;
    // The face that draws `cp` and its glyph index; the first face (index 0) when none has it.
    std::pair<const Face*, int> Find(uint32_t cp) const {
        // Index 0 is the font's missing-glyph shape, so it counts as not found. The upper bound
        // rejects a character map that points past the glyphs the font check counted.
        for (auto& f : faces)
            if (int g = stbtt_FindGlyphIndex(&f->info, static_cast<int>(cp)); g > 0 && g < f->numGlyphs)
                return {f.get(), g};
        // Needs at least one face; Load throws before returning a font without any.
        return {faces.front().get(), 0};
    }
    const Face& First() const { return *faces.front(); }
};

// Defined here because Impl is complete only in this file.
Font::~Font() = default;

std::shared_ptr<Font> Font::Default() {
    // Built on the first call and shared afterwards; if loading throws, the next call tries again.
    static std::shared_ptr<Font> f = [] {
        std::vector<std::string> paths;
        const std::pair<const char*, const char*> wanted[] = {
            {"fonts/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
            {"fonts/DroidSansFallbackFull.ttf", "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"}};
        // The bundled copy wins over the system one. Each entry must be found in one of the two
        // places, since a missing file throws even when the other font exists.
        for (auto [bundled, system] : wanted) {
            const std::string b = Assets::Path(bundled);
            if (std::ifstream(b, std::ios::binary))
                paths.push_back(b);
            else if (std::ifstream(system, std::ios::binary))
                paths.push_back(system);
            else
                throw DataError(b + ": font file not found (nor " + system + ")");
        }
        return Load(paths);
    }();
    return f;
}

std::shared_ptr<Font> Font::Load(const std::vector<std::string>& paths) {
    if (paths.empty()) throw DataError("font: no font files given");
    std::shared_ptr<Font> f(new Font());
    f->impl_ = std::make_unique<Impl>();
    std::string faults;
    for (const std::string& path : paths) {
        auto face = std::make_unique<Face>();
        std::string error;
        face->file = MappedFile::Open(path, error);
        // A file that cannot be opened stops the whole load, unlike a damaged one, which is
        // skipped below.
        if (!error.empty()) throw DataError(path + ": font file " + error);
        const uint8_t* data = face->file.data();
        // A damaged face is left out; the rest of the stack still draws.
        const FontCheck check = CheckTrueTypeFont(data, face->file.size());
        if (!check.fault.empty() || !stbtt_InitFont(&face->info, data, 0)) {
            const std::string why =
                path + ": damaged font (" + (check.fault.empty() ? "not a TrueType font" : check.fault) + ")";
            Log::Error(why + ", not used");
            faults += (faults.empty() ? "" : "; ") + why;
            continue;
        }
        // Zero tells stb the table is absent, so a face with bad kerning data still draws, just
        // without that kerning.
        if (!check.kernOk) face->info.kern = 0;
        if (!check.gposOk) face->info.gpos = 0;
        face->numGlyphs = check.numGlyphs;
        stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
        // The check read every outline; only the characters drawn need to stay in memory.
        face->file.Release();
        f->paths_.push_back(path);
        f->impl_->faces.push_back(std::move(face));
    }
    // Reached with no faces only when every file was damaged; the message then lists each fault.
    if (f->impl_->faces.empty()) throw DataError(faults);
    f->ResetAtlas();
    return f;
}

namespace {
constexpr TextureOptions kAtlasOptions{.linearFilter = true, .format = TextureFormat::Coverage8};
}

// Twice the rows, the glyphs where they were (rows count from the bottom, so their rectangles
// hold); the new texture goes up whole the next time it is drawn.
void Font::GrowAtlas() {
    const int rows = std::min(kAtlasSize, atlas_->height() * 2);
    std::vector<uint8_t> px(static_cast<size_t>(kAtlasSize) * rows, 0);
    // The width never changes, so the old rows are exactly the start of the larger buffer and one
    // straight copy keeps them in place.
    std::copy(atlas_->pixels().begin(), atlas_->pixels().end(), px.begin());
    atlas_ = Texture::Create(kAtlasSize, rows, std::move(px), kAtlasOptions);
}

void Font::ResetAtlas() {
    if (!atlas_) {
        atlas_ = Texture::Create(kAtlasSize, kAtlasFirstRows, {}, kAtlasOptions);
    } else {
        const std::vector<uint8_t> px(static_cast<size_t>(atlas_->width()) * atlas_->height(), 0);
        atlas_->UpdateRegion(0, 0, atlas_->width(), atlas_->height(), px.data());
    }
    glyphs_.clear();
    // Packing starts one texel in from the edges, and each glyph leaves a one-texel gap, so linear
    // filtering does not bleed neighbours in.
    shelfX_ = shelfY_ = 1;
    shelfH_ = 0;
    ++generation_;
}

bool Font::HasCharacter(uint32_t cp) const { return impl_->Find(cp).second != 0; }

// Line metrics come from the first face alone, so fallback characters do not change the line
// height.
float Font::Ascent(int px) const { return impl_->First().ascent * impl_->First().ScaleFor(px); }
float Font::Descent(int px) const { return impl_->First().descent * impl_->First().ScaleFor(px); }
float Font::LineGap(int px) const { return impl_->First().lineGap * impl_->First().ScaleFor(px); }
float Font::Kerning(uint32_t a, uint32_t b, int px) const {
    auto [fa, ga] = impl_->Find(a);
    auto [fb, gb] = impl_->Find(b);
    // Kerning tables pair glyphs of one face, so a pair drawn from two faces gets none.
    if (fa != fb) return 0;
    return stbtt_GetGlyphKernAdvance(&fa->info, ga, gb) * fa->ScaleFor(px);
}

// Measures without rasterizing or touching the atlas, and leaves the result unrounded.
float Font::Advance(uint32_t cp, float px) const {
    auto [face, index] = impl_->Find(cp);
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face->info, index, &adv, &lsb);
    return adv * face->ScaleFor(px);
}

const Glyph& Font::GetGlyph(uint32_t cp, int px) {
    px = std::clamp(px, 1, 512);
    // Size in the high 32 bits, character in the low ones, so the same character at 20 px and 32
    // px gets separate entries.
    const uint64_t key = (static_cast<uint64_t>(px) << 32) | cp;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    auto [face, index] = impl_->Find(cp);
    const stbtt_fontinfo* info = &face->info;
    const float scale = face->ScaleFor(px);
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(info, index, &adv, &lsb);
    g.advance = adv * scale;
    g.present = index != 0;
    if (g.present) {
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBox(info, index, scale, scale, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        if (w > 0 && h > 0) {
            // Glyphs fill shelves left to right. A 20-wide glyph at x 1 puts the next at 22; when
            // a row is full, a shelf at y 1 whose tallest glyph is 30 puts the next shelf at 32.
            if (shelfX_ + w + 1 > kAtlasSize) {
                shelfX_ = 1;
                shelfY_ += shelfH_ + 1;
                shelfH_ = 0;
            }
            while (shelfY_ + h + 1 > atlas_->height() && atlas_->height() < kAtlasSize) GrowAtlas();
            // True only once the atlas has reached its full height. The reset empties the cache,
            // so references returned by earlier calls become invalid.
            if (shelfY_ + h + 1 > atlas_->height()) {
                Log::Warn("font atlas full; clearing it for ", px, " px glyphs");
                ResetAtlas();
            }
            std::vector<uint8_t> cov(static_cast<size_t>(w) * h);
            stbtt_MakeGlyphBitmap(info, cov.data(), w, h, w, scale, scale, index);
            std::vector<uint8_t> flipped(cov.size());
            for (int y = 0; y < h; ++y)  // stb rows run top down, the texture's bottom up
                std::memcpy(&flipped[static_cast<size_t>(h - 1 - y) * w], &cov[static_cast<size_t>(y) * w],
                            static_cast<size_t>(w));
            atlas_->UpdateRegion(shelfX_, shelfY_, w, h, flipped.data());
            g.atlasRect = {static_cast<float>(shelfX_), static_cast<float>(shelfY_), static_cast<float>(w),
                           static_cast<float>(h)};
            g.left = static_cast<float>(x0);
            // stb measures y downwards from the baseline, so y1 = 3 means the glyph reaches 3 px
            // below it and `bottom` is -3.
            g.bottom = static_cast<float>(-y1);
            g.width = static_cast<float>(w);
            g.height = static_cast<float>(h);
            shelfX_ += w + 1;
            shelfH_ = std::max(shelfH_, h);
        }
    }
    // Blank and missing characters are cached too, with an advance but no atlas space; `present`
    // tells a space from a missing character.
    return glyphs_[key] = g;
}

}  // namespace apex
