#include "audio/res_manager.h"

#include "platform/audio/audio_clip.h"
#include "platform/resources/assets.h"

namespace apex {

ResManager::ResManager() { Instance = this; }
ResManager::~ResManager() {
    if (Instance == this) Instance = nullptr;
}

std::shared_ptr<AudioClip> ResManager::LoadAsset(const std::string& path) {
    // A name no shipped clip can have is a miss, not a fault.
    if (path.empty() || !Assets::IsSafeName(path)) return nullptr;
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    ++loads_;
    auto clip = AudioClip::Load(path);
    cache_.emplace(path, clip);
    return clip;
}

}  // namespace apex
