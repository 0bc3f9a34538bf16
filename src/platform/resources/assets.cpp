/*
 * Resolves relative asset names against one process-wide root folder and reads the files as text.
 * SetRoot affects later lookups only; paths already built keep the old root.
 */
#include "platform/resources/assets.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace apex {
namespace {
std::string& RootRef() {
    static std::string r = "assets";
    return r;
}
}  // namespace

// Trailing slashes go because Path adds its own: "data//" becomes "data", while a lone "/" stays.
void Assets::SetRoot(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    RootRef() = std::move(dir);
}
const std::string& Assets::Root() { return RootRef(); }
std::string Assets::Path(const std::string& rel) { return RootRef() + "/" + rel; }
bool Assets::Exists(const std::string& rel) {
    std::error_code ec;
    return std::filesystem::is_regular_file(Path(rel), ec);
}
// An empty file gives an empty string; nullopt means it could not be opened.
std::optional<std::string> Assets::ReadText(const std::string& rel) {
    std::ifstream in(Path(rel), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
bool Assets::IsSafeName(const std::string& name) {
    // Refuses ".." anywhere, so "a..b" fails too.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.' || c == '/' || c == ' ';
        if (!ok) return false;
    }
    return true;
}

}  // namespace apex
