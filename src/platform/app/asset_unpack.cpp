#include "platform/app/asset_unpack.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/log.h"
#include "platform/resources/assets.h"

namespace apex {
namespace {

// Reads a whole file through SDL: on Android a relative path is a file inside the APK.
bool ReadAll(const std::string& path, std::string& out) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    out.clear();
    char buf[64 * 1024];
    size_t n;
    while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) out.append(buf, n);
    SDL_RWclose(rw);
    return true;
}

std::string ReadLocal(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return in ? ss.str() : std::string();
}

bool WriteLocal(const std::filesystem::path& p, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    const std::filesystem::path part = p.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return false;
    }
    std::filesystem::rename(part, p, ec);
    return !ec;
}

}  // namespace

int AssetUnpacker::Unpack(const std::string& from, const std::string& to, std::string& error) {
    const std::string listPath = from + kListName;
    std::string list;
    if (!ReadAll(listPath, list)) {
        error = "no asset list \"" + listPath + "\" in the package: " + SDL_GetError();
        return -1;
    }
    const std::filesystem::path dest(to);
    // The list is written last, so a copy cut short (the app killed mid-way) is redone.
    if (ReadLocal(dest / kListName) == list) return 0;

    std::vector<std::string> files;
    std::istringstream lines(list);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;  // the header carries the build's stamp
        if (!Assets::IsSafeName(line) || line == kListName) {
            error = listPath + ":" + std::to_string(n) + ": \"" + line + "\" is not a file name under the assets";
            return -1;
        }
        files.push_back(line);
    }
    if (files.empty()) {
        error = listPath + ": names no files";
        return -1;
    }
    // Every listed file must be there before the last good copy is given up.
    for (const std::string& f : files) {
        SDL_RWops* rw = SDL_RWFromFile((from + f).c_str(), "rb");
        if (!rw) {
            error = listPath + ": \"" + f + "\" is listed but not in the package: " + SDL_GetError();
            return -1;
        }
        SDL_RWclose(rw);
    }
    // A new build starts from an empty folder: a file the old build had must not linger.
    std::error_code ec;
    if (to.empty() || dest == dest.root_path()) {
        error = "refusing to unpack the assets into \"" + to + "\"";
        return -1;
    }
    std::filesystem::remove_all(dest, ec);
    std::string bytes;
    for (const std::string& f : files) {
        if (!ReadAll(from + f, bytes)) {
            error = listPath + ": \"" + f + "\" is listed but not in the package: " + SDL_GetError();
            return -1;
        }
        if (!WriteLocal(dest / f, bytes)) {
            error = "cannot write \"" + (dest / f).string() + "\" (is the storage full?)";
            return -1;
        }
    }
    if (!WriteLocal(dest / kListName, list)) {
        error = "cannot write \"" + (dest / kListName).string() + "\"";
        return -1;
    }
    Log::Info("assets: unpacked ", files.size(), " files to \"", to, "\"");
    return static_cast<int>(files.size());
}

}  // namespace apex
