// What can be checked of the Android build without an NDK: the guarded CMake block configures
// and makes libmain.so, desktop-only calls stay inside src/platform, the manifest asks for the
// network only, the files docs/android.md names exist, and the packed assets unpack intact.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/app/asset_unpack.h"

namespace apex {
namespace {

namespace fs = std::filesystem;
// Most checks here read the repository's own files as text and search them, while two run outside
// tools through Shell: CMake to configure a phone build and Python to write the asset list. All
// paths start from this root. Tests that need scratch space use a folder under the test temp
// directory with the process id in its name; they clear it before use and remove it at the end,
// though a failed ASSERT returns early and leaves it behind.
const fs::path kRepo = APEX_SOURCE_DIR;

// A file that can't be opened reads as an empty string, not as an error, so callers that search
// the text for something forbidden or optional must first assert that it isn't empty. Binary mode
// keeps every byte as stored, which the asset comparison relies on.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
// The stream is a temporary, so it is flushed and closed by the end of the statement; a process
// started afterwards sees the whole file.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
// Returns the command's exit status, or -1 if it could not be started or was ended by a signal.
// The previous contents of out are dropped. popen hands back standard output only, so error output
// is merged into it; the CMake checks below search for error messages there.
int Shell(const std::string& cmd, std::string& out) {
    out.clear();
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(AndroidBuild, OneGuardedBlockConfiguresWithSourceBuiltLibraries) {
    // ANDROID appears in CMake once: the guarded block of the top file.
    int mentions = 0;
    // The loop holds the iterator itself because skipping a folder is a call on the iterator,
    // which a range-for would hide.
    for (auto it = fs::recursive_directory_iterator(kRepo); it != fs::recursive_directory_iterator(); ++it) {
        const fs::directory_entry& e = *it;
        const std::string rel = fs::relative(e.path(), kRepo).string();
        // These are prefix tests on the path relative to the root, so build, build-release and
        // .git at the top are skipped, while a folder such as src/build is still searched.
        if (rel.rfind("build", 0) == 0 || rel.rfind("android", 0) == 0 || rel.rfind(".", 0) == 0) {
            if (e.is_directory()) it.disable_recursion_pending();  // build trees, android/ (its own file)
            continue;
        }
        if (e.path().filename() != "CMakeLists.txt" && e.path().extension() != ".cmake") continue;
        std::string text = Read(e.path());
        // Counts each occurrence, comments included, and is case-sensitive: android/android.cmake
        // in the guarded block adds nothing to the count.
        for (size_t at = text.find("ANDROID"); at != std::string::npos; at = text.find("ANDROID", at + 1)) {
            ++mentions;
            EXPECT_EQ(rel, "CMakeLists.txt") << "Android-only CMake outside the guarded block";
        }
    }
    EXPECT_EQ(mentions, 1);
    // The block itself holds the word once, so with the count of one above, this exact match
    // proves the single mention is the guard. The match includes the line breaks and the two-space
    // indent, so reformatting the block fails the test.
    EXPECT_NE(Read(kRepo / "CMakeLists.txt").find("if(ANDROID)\n  include(android/android.cmake)\nendif()"),
              std::string::npos);

    // Stand-ins for the pinned sources: just the targets the real ones define.
    const fs::path dir = fs::path(::testing::TempDir()) / ("apex_android_cmake_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path tp = dir / "third_party";
    Write(tp / "SDL/CMakeLists.txt", "add_library(SDL2 INTERFACE)\nadd_library(SDL2::SDL2 ALIAS SDL2)\n");
    Write(tp / "SDL_mixer/CMakeLists.txt",
          "add_library(SDL2_mixer INTERFACE)\nadd_library(SDL2_mixer::SDL2_mixer-static ALIAS SDL2_mixer)\n");
    Write(tp / "bullet3/CMakeLists.txt",
          "foreach(t BulletDynamics BulletCollision LinearMath)\n add_library(${t} INTERFACE)\nendforeach()\n");
    fs::create_directories(tp / "bullet3/src");
    Write(tp / "recastnavigation/CMakeLists.txt", "add_library(Recast INTERFACE)\nadd_library(Detour INTERFACE)\n");
    fs::create_directories(tp / "recastnavigation/Recast/Include");
    Write(tp / "json/CMakeLists.txt",
          "cmake_minimum_required(VERSION 3.14)\nproject(json_stand_in LANGUAGES CXX)\nadd_library(nlohmann_json "
          "INTERFACE)\n"
          "add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)\n");
    // Only configuring and generating happen here, nothing is compiled, so an empty source file is
    // enough.
    Write(tp / "sqlite/sqlite3.c", "");
    fs::create_directories(tp / "stb");
    std::string out;
    // ANDROID is normally set by the NDK's toolchain file; setting it by hand takes the guarded
    // branch with the desktop compiler.
    const int rc = Shell("cmake -S " + kRepo.string() + " -B " + (dir / "build").string() +
                             " -G Ninja -DANDROID=ON -DCMAKE_BUILD_TYPE=Release -DAPEX_THIRD_PARTY=" + tp.string(),
                         out);
    // Stops here on failure, since the checks below would otherwise search the output of a broken
    // configure.
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out.find("Checking for module"), std::string::npos) << "asked the build machine's pkg-config\n" << out;
    EXPECT_EQ(out.find("GTest"), std::string::npos) << "tests are not part of the phone build\n" << out;
    // The generated Ninja file names its outputs, so the library's file name can be checked
    // without building it.
    const std::string ninja = Read(dir / "build/build.ninja");
    EXPECT_NE(ninja.find("libmain.so"), std::string::npos);
    // A missing source is named, not guessed.
    fs::remove_all(tp / "bullet3");
    // A second build folder starts with an empty cache, so nothing found by the first configure
    // can hide the missing source.
    EXPECT_NE(Shell("cmake -S " + kRepo.string() + " -B " + (dir / "build2").string() +
                        " -G Ninja -DANDROID=ON -DAPEX_THIRD_PARTY=" + tp.string(),
                    out),
              0);
    EXPECT_NE(out.find("bullet3 is missing"), std::string::npos) << out;
    EXPECT_NE(out.find("fetch_sources.sh"), std::string::npos) << out;
    fs::remove_all(dir);
}

TEST(AndroidBuild, NoDesktopOnlyCallOutsideThePlatformLayer) {
    const std::regex desktopOnly(
        R"(#\s*include\s*[<"](SDL|epoxy/|GL/|GLES|X11/|unistd\.h|dlfcn\.h|sys/)|\bSDL_[A-Za-z]|\bgl[A-Z][a-z]+\(|/proc/|\bgetenv\b|\bpopen\b|\bsystem\(|\bfork\(|XDG_)");
    // Hits are gathered into one string, so a single failure lists each offending line with its
    // path and number.
    std::string found;
    for (auto& e : fs::recursive_directory_iterator(kRepo / "src")) {
        const fs::path rel = fs::relative(e.path(), kRepo / "src");
        // Compares the first path component only: src/platform is exempt, but a folder named
        // platform deeper down is still searched.
        if (*rel.begin() == "platform" || !e.is_regular_file()) continue;
        if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
        // Lines are matched as raw text, so a forbidden name in a comment or a string counts as a
        // hit too.
        std::istringstream lines(Read(e.path()));
        std::string line;
        for (int n = 1; std::getline(lines, line); ++n)
            if (std::regex_search(line, desktopOnly))
                found += "src/" + rel.string() + ":" + std::to_string(n) + ": " + line + "\n";
    }
    EXPECT_EQ(found, "") << "game code makes calls only the platform layer may make";
}

TEST(AndroidBuild, ManifestAsksForTheNetworkOnlyAndALandscapeGlesScreen) {
    const std::string m = Read(kRepo / "android/app/src/main/AndroidManifest.xml");
    ASSERT_FALSE(m.empty());
    // Comparing whole sets fails both for an added permission and for a lost one.
    std::set<std::string> permissions;
    // The pattern itself contains a closing parenthesis followed by a quote, which would end a
    // plain raw string; the re delimiter prevents that.
    const std::regex perm(R"re(<uses-permission\s+android:name="([^"]+)")re");
    for (std::sregex_iterator it(m.begin(), m.end(), perm), end; it != end; ++it) permissions.insert((*it)[1]);
    EXPECT_EQ(permissions,
              (std::set<std::string>{"android.permission.INTERNET", "android.permission.ACCESS_NETWORK_STATE"}));
    EXPECT_NE(m.find(R"(android:glEsVersion="0x00030000")"), std::string::npos);
    EXPECT_NE(m.find(R"(android:screenOrientation="sensorLandscape")"), std::string::npos);
    EXPECT_NE(m.find(R"(android:name="com.apexdrift.game.ApexDriftActivity")"), std::string::npos);
    const std::string activity = Read(kRepo / "android/app/src/main/java/com/apexdrift/game/ApexDriftActivity.java");
    EXPECT_NE(activity.find(R"({"SDL2", "main"})"), std::string::npos)
        << "the library android.cmake builds is libmain.so";
}

TEST(AndroidBuild, EveryFileTheGuideNamesExists) {
    const std::string doc = Read(kRepo / "docs/android.md");
    ASSERT_FALSE(doc.empty());
    // Only paths in backticks count, and group 1 is the path without them. A name with a space or
    // a placeholder in angle brackets does not match.
    const std::regex path(R"(`((?:android|tools|src|docs|assets)/[A-Za-z0-9_./-]+|CMakeLists\.txt)`)");
    int named = 0;
    for (std::sregex_iterator it(doc.begin(), doc.end(), path), end; it != end; ++it) {
        std::string p = (*it)[1];
        if (p.find("third_party") != std::string::npos || p.find("build/") != std::string::npos)
            continue;  // made by the build
        ++named;
        EXPECT_TRUE(fs::exists(kRepo / p)) << p;
    }
    // Without a minimum, a pattern that stopped matching the guide would let the test pass with
    // nothing checked.
    EXPECT_GT(named, 10);
}

TEST(AndroidBuild, ShippedAssetsPackAndUnpackByteForByte) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("apex_android_assets_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The APK's assets: the repository's assets/ plus the list Gradle writes next to them.
    const fs::path apk = dir / "apk";
    fs::create_directories(apk);
    // Copying into an existing folder copies the contents of assets, not the folder itself, so
    // scenes and the rest sit directly under apk.
    fs::copy(kRepo / "assets", apk, fs::copy_options::recursive);
    std::string out;
    // The list is made from the repository's folder, not from the copy it is written into, so it
    // can't pick up itself.
    ASSERT_EQ(Shell("python3 " + (kRepo / "tools/android/write_asset_list.py").string() + " " +
                        (kRepo / "assets").string() + " " + (apk / "assets.list").string(),
                    out),
              0)
        << out;
    std::string error;
    const int copied = AssetUnpacker::Unpack(apk.string() + "/", (dir / "files/assets").string(), error);
    // Unpack reports failure as -1, which also fails here and prints its message.
    ASSERT_GT(copied, 50) << error;
    int compared = 0;
    for (auto& e : fs::recursive_directory_iterator(kRepo / "assets")) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), kRepo / "assets");
        // A file that was not unpacked reads as empty, so a missing asset shows up as a difference
        // unless it is empty itself.
        EXPECT_EQ(Read(dir / "files/assets" / rel), Read(e.path())) << rel;
        ++compared;
    }
    // Equal totals show that the list neither left out an asset nor added one the repository
    // lacks.
    EXPECT_EQ(compared, copied);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace apex
