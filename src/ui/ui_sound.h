#pragma once
// The UI's named sounds ("confirm", "go1", ...). The audio manager plugs its player in at boot;
// until then the names are only recorded, which is what headless tests read.
#include <functional>
#include <string>
#include <vector>

namespace apex {

class UISound {
public:
    static void Play(const std::string& clip) {
        played_.push_back(clip);
        if (player_) player_(clip);
    }
    // Makes sure the source that plays button sounds is on (it may be off in a paused race).
    static void EnableButtonSource() {
        if (enableButtonSource_) enableButtonSource_();
    }
    static void SetPlayer(std::function<void(const std::string&)> play, std::function<void()> enableButtonSource = {}) {
        player_ = std::move(play);
        enableButtonSource_ = std::move(enableButtonSource);
    }
    static const std::vector<std::string>& played() { return played_; }
    static void ClearPlayed() { played_.clear(); }

private:
    static inline std::function<void(const std::string&)> player_;
    static inline std::function<void()> enableButtonSource_;
    static inline std::vector<std::string> played_;
};

}  // namespace apex
