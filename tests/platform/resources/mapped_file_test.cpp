// A file's bytes read through a mapping: the same bytes as the file, before and after its pages
// are handed back, and a clear fault when there is no file to read.
#include "platform/resources/mapped_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace apex {
namespace {

TEST(MappedFile, HoldsTheFilesBytesAndKeepsThemAfterRelease) {
    const auto dir = std::filesystem::temp_directory_path() / ("apex-mapped-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
    struct Case {
        const char* name;
        std::string bytes;
    };
    for (const Case& c : {Case{"text", "hello, track"}, Case{"empty", ""}, Case{"pages", big}}) {
        const std::string path = (dir / c.name).string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::string error;
        MappedFile f = MappedFile::Open(path, error);
        EXPECT_EQ(error, "") << c.name;
        ASSERT_EQ(f.size(), c.bytes.size()) << c.name;
        EXPECT_EQ(f.mapped(), !c.bytes.empty()) << c.name;
        auto text = [&] { return std::string(reinterpret_cast<const char*>(f.data()), f.size()); };
        EXPECT_EQ(text(), c.bytes) << c.name;
        f.Release();
        EXPECT_EQ(text(), c.bytes) << c.name << " after release";
        MappedFile moved = std::move(f);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(moved.data()), moved.size()), c.bytes) << c.name;
        EXPECT_EQ(f.data(), nullptr) << c.name;
    }

    std::string error;
    EXPECT_EQ(MappedFile::Open((dir / "missing").string(), error).data(), nullptr);
    EXPECT_EQ(error, "not found");
    error.clear();
    MappedFile::Open(dir.string(), error);
    EXPECT_EQ(error.rfind("cannot be read", 0), 0u) << error;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace apex
