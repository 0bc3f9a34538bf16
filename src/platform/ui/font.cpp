#include "platform/ui/font.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stb_truetype.h>

#include "platform/core/log.h"
#include "platform/core/reflection.h"
#include "platform/resources/assets.h"

namespace apex {

struct Font::Impl {
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
    float ScaleFor(int px) const { return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(px)); }
};

Font::~Font() = default;

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> f = [] {
        const std::string bundled = Assets::Path("fonts/DroidSansFallbackFull.ttf");
        const std::string system = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
        if (std::ifstream(bundled, std::ios::binary)) return Load(bundled);
        if (std::ifstream(system, std::ios::binary)) return Load(system);
        throw DataError(bundled + ": font file not found (nor " + system + ", package fonts-droid-fallback)");
    }();
    return f;
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(path + ": font file not found");
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    std::shared_ptr<Font> f(new Font());
    f->path_ = path;
    f->data_.assign(bytes.begin(), bytes.end());
    f->impl_ = std::make_unique<Impl>();
    const int offset = stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->impl_->info, f->data_.data(), offset))
        throw DataError(path + ": not a TrueType font");
    stbtt_GetFontVMetrics(&f->impl_->info, &f->impl_->ascent, &f->impl_->descent, &f->impl_->lineGap);
    f->ResetAtlas();
    return f;
}

void Font::ResetAtlas() {
    std::vector<uint8_t> px(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
    if (!atlas_) atlas_ = Texture::Create(kAtlasSize, kAtlasSize, std::move(px), {true, false, false});
    else atlas_->UpdateRegion(0, 0, kAtlasSize, kAtlasSize, px.data());
    glyphs_.clear();
    shelfX_ = shelfY_ = 1;
    shelfH_ = 0;
    ++generation_;
}

bool Font::HasCharacter(uint32_t cp) const { return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0; }

float Font::Ascent(int px) const { return impl_->ascent * impl_->ScaleFor(px); }
float Font::Descent(int px) const { return impl_->descent * impl_->ScaleFor(px); }
float Font::LineGap(int px) const { return impl_->lineGap * impl_->ScaleFor(px); }
float Font::Kerning(uint32_t a, uint32_t b, int px) const {
    return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b)) * impl_->ScaleFor(px);
}

const Glyph& Font::GetGlyph(uint32_t cp, int px) {
    px = std::clamp(px, 1, 512);
    const uint64_t key = (static_cast<uint64_t>(px) << 32) | cp;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    const int index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
    const float scale = impl_->ScaleFor(px);
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, index, &adv, &lsb);
    g.advance = adv * scale;
    g.present = index != 0;
    if (g.present) {
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBox(&impl_->info, index, scale, scale, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        if (w > 0 && h > 0) {
            if (shelfX_ + w + 1 > kAtlasSize) {
                shelfX_ = 1;
                shelfY_ += shelfH_ + 1;
                shelfH_ = 0;
            }
            if (shelfY_ + h + 1 > kAtlasSize) {
                Log::Warn("font atlas full; clearing it for ", px, " px glyphs");
                ResetAtlas();
            }
            std::vector<uint8_t> cov(static_cast<size_t>(w) * h);
            stbtt_MakeGlyphBitmap(&impl_->info, cov.data(), w, h, w, scale, scale, index);
            std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 255);
            for (int y = 0; y < h; ++y)  // stb rows run top down, the texture's bottom up
                for (int x = 0; x < w; ++x) rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4 + 3] = cov[y * w + x];
            atlas_->UpdateRegion(shelfX_, shelfY_, w, h, rgba.data());
            g.atlasRect = {static_cast<float>(shelfX_), static_cast<float>(shelfY_), static_cast<float>(w),
                           static_cast<float>(h)};
            g.left = static_cast<float>(x0);
            g.bottom = static_cast<float>(-y1);
            g.width = static_cast<float>(w);
            g.height = static_cast<float>(h);
            shelfX_ += w + 1;
            shelfH_ = std::max(shelfH_, h);
        }
    }
    return glyphs_[key] = g;
}

}  // namespace apex
