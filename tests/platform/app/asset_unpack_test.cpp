// The phone's first start unpacks the game's data out of the package, once per build. On the
// desktop SDL's file reader reads ordinary files, so the same code runs here on a folder.
#include "platform/app/asset_unpack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace apex {
namespace {

// Each test builds a small pretend package under apk, unpacks it into files/assets with Run, and
// looks at the returned count and the resulting files. The tests write assets.list themselves
// because its text identifies the build: an unchanged list means nothing to copy, a changed one
// means a fresh copy. The unpacked folder keeps its own assets.list as the mark of a finished
// copy, so a folder without one is copied again.
class Unpack : public ::testing::Test {
protected:
    void SetUp() override {
        base = std::filesystem::path(::testing::TempDir()) / ("apex_unpack_" + std::to_string(::getpid()));
        std::filesystem::remove_all(base);
        Put("apk/scenes/Garage.json", "{}");
        Put("apk/data/sheet.json", "[1, 2]");
        Put("apk/fonts/big.bin", std::string(200000, 'x'));
    }
    void TearDown() override { std::filesystem::remove_all(base); }
    // Replaces any earlier contents, so a test can call it again to turn the package into the next
    // build.
    void Put(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((base / rel).parent_path());
        std::ofstream(base / rel, std::ios::binary) << text;
    }
    // A missing file reads as an empty string; use exists to tell the two apart.
    std::string Get(const std::string& rel) {
        std::ifstream in(base / rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Gives the number of files copied, 0 when the data is already current, or -1 with the reason
    // in error.
    int Run(std::string& error) {
        return AssetUnpacker::Unpack((base / "apk").string() + "/", (base / "files/assets").string(), error);
    }
    std::filesystem::path base;
};

TEST_F(Unpack, CopiesOncePerBuildAndStartsAfreshForANewOne) {
    Put("apk/assets.list", "# build 1\nscenes/Garage.json\ndata/sheet.json\nfonts/big.bin\n");
    std::string error;
    EXPECT_EQ(Run(error), 3) << error;
    EXPECT_EQ(Get("files/assets/data/sheet.json"), "[1, 2]");
    EXPECT_EQ(Get("files/assets/fonts/big.bin").size(), 200000u);
    EXPECT_EQ(Run(error), 0) << "the same build is not copied again";
    // The next build drops a file and changes another.
    Put("apk/assets.list", "# build 2\nscenes/Garage.json\ndata/sheet.json\n");
    Put("apk/data/sheet.json", "[3]");
    // Both listed files are copied although only sheet.json changed: the list is compared as a
    // whole, not file by file.
    EXPECT_EQ(Run(error), 2) << error;
    EXPECT_EQ(Get("files/assets/data/sheet.json"), "[3]");
    EXPECT_FALSE(std::filesystem::exists(base / "files/assets/fonts/big.bin")) << "the old build's file lingers";
}

TEST_F(Unpack, ACopyCutShortIsDoneAgain) {
    Put("apk/assets.list", "# build 1\nscenes/Garage.json\ndata/sheet.json\n");
    Put("files/assets/scenes/Garage.json", "half");  // killed before the list was written
    std::string error;
    // The count is 2, not 1: the half-written file is there but is not taken as done.
    EXPECT_EQ(Run(error), 2) << error;
    EXPECT_EQ(Get("files/assets/scenes/Garage.json"), "{}");
}

TEST_F(Unpack, BadListsSayWhichLineAndChangeNothing) {
    struct Case {
        const char* list;
        const char* message;
    } cases[] = {
        {nullptr, "no asset list"},
        {"# build\nscenes/Garage.json\n../../etc/passwd\n", "assets.list:3: \"../../etc/passwd\" is not a file name"},
        {"# build\n/abs/path\n", "assets.list:2: \"/abs/path\""},
        {"# build\nscenes/Missing.json\n", "\"scenes/Missing.json\" is listed but not in the package"},
        {"# only a header\n", "names no files"},
    };
    // A finished older build, whose list differs from that of each case below, so no case can pass
    // by being taken as already unpacked.
    Put("files/assets/assets.list", "# build 0\ndata/sheet.json\n");
    Put("files/assets/data/sheet.json", "old");
    for (const Case& c : cases) {
        // Clears the previous case's list, so the null case really runs without one.
        std::filesystem::remove(base / "apk/assets.list");
        if (c.list) Put("apk/assets.list", c.list);
        std::string error;
        EXPECT_EQ(Run(error), -1) << c.message;
        // Line numbers count from 1 and include the header: the bad path in the second case is the
        // third line, hence assets.list:3.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // The package holds "[1, 2]" for this file, so reading "old" after all the cases shows that
    // none of them overwrote it.
    EXPECT_EQ(Get("files/assets/data/sheet.json"), "old") << "a bad package leaves the last good data alone";
}

}  // namespace
}  // namespace apex
