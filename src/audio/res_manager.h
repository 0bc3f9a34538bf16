#pragma once
// Loads clips by resource path once; a path that has no clip stays a miss.
#include <map>
#include <memory>
#include <string>

namespace apex {

class AudioClip;

class ResManager {
public:
    static inline ResManager* Instance = nullptr;
    ResManager();
    ~ResManager();

    // Null for an empty path or a path with no clip.
    std::shared_ptr<AudioClip> LoadAsset(const std::string& path);
    bool IsCached(const std::string& path) const { return cache_.count(path) != 0; }
    int loads() const { return loads_; }  // real loads from the resources

private:
    std::map<std::string, std::shared_ptr<AudioClip>> cache_;
    int loads_ = 0;
};

}  // namespace apex
