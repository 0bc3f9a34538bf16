#pragma once
#include <optional>
#include <string>

namespace apex {

// Where the game's data lives (next to the binary, or --assets DIR).
class Assets {
public:
    static void SetRoot(std::string dir);
    static const std::string& Root();
    static std::string Path(const std::string& relative);
    static bool Exists(const std::string& relative);
    static std::optional<std::string> ReadText(const std::string& relative);
    // Names used to build asset paths: letters, digits, '_', '-', '.', '/' without "..".
    static bool IsSafeName(const std::string& name);
};

}  // namespace apex
