/*
 * Holds an image's bytes for upload to the GPU and counts a version up on every edit, so an
 * uploader can tell whether its copy is stale. UpdateRegion merges edited rectangles counted from
 * the version the GPU last held, and ChangedSince hands the result back. Once a source is set,
 * ReleasePixels can free the bytes and pixels() reads them in again on demand.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cstring>

#include "platform/core/log.h"

namespace apex {

Texture::Texture(int w, int h, std::vector<uint8_t> px, TextureOptions o)
    : width_(std::max(1, w)), height_(std::max(1, h)), pixels_(std::move(px)), options_(o) {
    // Sized from the clamped sides, so 0 x 0 still gets one pixel; short input is padded with
    // zeros, long input cut.
    pixels_.resize(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);
}
Texture::~Texture() {
    if (gpuHandle && gpuRelease) gpuRelease(gpuHandle);
}

std::shared_ptr<Texture> Texture::Create(int w, int h, std::vector<uint8_t> px, TextureOptions o) {
    return std::make_shared<Texture>(w, h, std::move(px), o);
}

std::shared_ptr<Texture> Texture::White() {
    static std::shared_ptr<Texture> t = Create(1, 1, {255, 255, 255, 255}, {false, false, false});
    return t;
}

const std::vector<uint8_t>& Texture::pixels() const {
    if (!released_) return pixels_;
    released_ = false;
    std::string error;
    pixels_ = source_(error);
    const size_t want = static_cast<size_t>(width_) * height_ * bytesPerPixel();
    if (error.empty() && pixels_.size() != want) error = "it no longer has the texture's size";
    if (!error.empty()) {
        Log::Error("texture \"", sourceName_, "\" cannot be read again (", error, "); it shows transparent");
        pixels_.assign(want, 0);
    }
    return pixels_;
}

void Texture::SetSource(std::string what, PixelSource read) {
    sourceName_ = std::move(what);
    source_ = std::move(read);
}

void Texture::ReleasePixels() const {
    if (!source_ || released_) return;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(pixels_);
    released_ = true;
}

void Texture::UpdateRegion(int x, int y, int w, int h, const uint8_t* px) {
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width_ || y + h > height_) return;
    pixels();  // written over below: they must be here
    // The source knows nothing of this edit, so reading from it again would lose it. Without one,
    // ReleasePixels does nothing.
    source_ = nullptr;
    const size_t bpp = static_cast<size_t>(bytesPerPixel());
    for (int row = 0; row < h; ++row)
        std::memcpy(&pixels_[(static_cast<size_t>(y + row) * width_ + x) * bpp],
                    px + static_cast<size_t>(row) * w * bpp, static_cast<size_t>(w) * bpp);
    const TextureRegion r{x, y, w, h};
    // Later edits grow the rectangle to cover both: x 0, w 4 joined with x 10, w 2 gives x 0, w
    // 12. While changedFrom_ is 0 there is no base version, and ChangedSince answers with the
    // whole texture.
    if (gpuVersion == version_) {  // the first change since the GPU caught up
        changedFrom_ = version_;
        changed_ = r;
    } else if (changedFrom_ != 0) {
        const int x1 = std::max(changed_.x + changed_.w, x + w), y1 = std::max(changed_.y + changed_.h, y + h);
        changed_.x = std::min(changed_.x, x);
        changed_.y = std::min(changed_.y, y);
        changed_.w = x1 - changed_.x;
        changed_.h = y1 - changed_.y;
    }
    ++version_;
}

std::vector<uint8_t> HalveImage(const uint8_t* pixels, int width, int height, int channels) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * channels);
    const size_t stride = static_cast<size_t>(width) * channels;
    for (int y = 0; y < h; ++y) {
        // The block's rows: two, the last one taking the odd row left over (or a side of one).
        const int y0 = 2 * y, y1 = y + 1 == h ? height - 1 : 2 * y + 1;
        for (int x = 0; x < w; ++x) {
            // Width 5 gives w = 2: x = 0 averages columns 0 and 1, x = 1 columns 2 to 4.
            const int x0 = 2 * x, x1 = x + 1 == w ? width - 1 : 2 * x + 1;
            for (int c = 0; c < channels; ++c) {
                unsigned sum = 0, n = 0;
                for (int yy = y0; yy <= y1; ++yy)
                    for (int xx = x0; xx <= x1; ++xx, ++n)
                        sum += pixels[yy * stride + static_cast<size_t>(xx) * channels + c];
                // Adding n / 2 rounds to nearest: a sum of 10 over 4 texels gives 12 / 4 = 3.
                out[(static_cast<size_t>(y) * w + x) * channels + c] = static_cast<uint8_t>((sum + n / 2) / n);
            }
        }
    }
    return out;
}

TextureRegion Texture::ChangedSince(uint64_t version) const {
    if (version == version_) return {};
    if (changedFrom_ != 0 && version == changedFrom_) return changed_;
    return {0, 0, width_, height_};
}

}  // namespace apex
