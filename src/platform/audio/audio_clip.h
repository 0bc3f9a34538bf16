#pragma once
// A sound file under assets/audio/, named without its extension ("click", "voice/voice_wow").
#include <cstdint>
#include <memory>
#include <string>

namespace apex {

class AudioClip {
public:
    // Null when neither <name>.ogg nor <name>.wav exists; throws DataError for a damaged file
    // or an unsafe name.
    static std::shared_ptr<AudioClip> Load(const std::string& name);
    // Reads a clip from a file path; throws DataError when the file is missing or damaged.
    static std::shared_ptr<AudioClip> FromFile(const std::string& name, const std::string& path);

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    float length() const {
        return frequency_ > 0 ? static_cast<float>(static_cast<double>(frames_) / frequency_) : 0.f;
    }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    int64_t frames() const { return frames_; }

    // Decoded samples owned by the backend that plays this clip.
    std::shared_ptr<void> backendData;
    uint64_t preparedBy = 0;  // id of the backend that decoded backendData

private:
    std::string name_, path_;
    int frequency_ = 0;
    int channels_ = 0;
    int64_t frames_ = 0;
};

}  // namespace apex
