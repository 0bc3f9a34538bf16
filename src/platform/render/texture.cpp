#include "platform/render/texture.h"

#include <algorithm>
#include <cstring>

namespace apex {

Texture::Texture(int w, int h, std::vector<uint8_t> rgba, TextureOptions o)
    : width_(std::max(1, w)), height_(std::max(1, h)), pixels_(std::move(rgba)), options_(o) {
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4, 0);
}
Texture::~Texture() {
    if (gpuHandle && gpuRelease) gpuRelease(gpuHandle);
}

std::shared_ptr<Texture> Texture::Create(int w, int h, std::vector<uint8_t> rgba, TextureOptions o) {
    return std::make_shared<Texture>(w, h, std::move(rgba), o);
}

std::shared_ptr<Texture> Texture::White() {
    static std::shared_ptr<Texture> t = Create(1, 1, {255, 255, 255, 255}, {false, false, false});
    return t;
}

void Texture::UpdateRegion(int x, int y, int w, int h, const uint8_t* rgba) {
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width_ || y + h > height_) return;
    for (int row = 0; row < h; ++row)
        std::memcpy(&pixels_[(static_cast<size_t>(y + row) * width_ + x) * 4], rgba + static_cast<size_t>(row) * w * 4,
                    static_cast<size_t>(w) * 4);
    ++version_;
}

}  // namespace apex
