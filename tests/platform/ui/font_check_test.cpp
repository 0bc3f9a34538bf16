/*
 * Takes the bytes of one good TrueType font, spoils them in a chosen or random way, writes the
 * result to a temporary file and checks how the font code reacts. The byte helpers find a table
 * through the font's directory and patch fields in it. The first test wants each kind of damage
 * refused, while a stack with a good font still draws. The second accepts a refusal or a font that
 * draws.
 */
#include "platform/ui/font_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/core/reflection.h"
#include "platform/ui/font.h"
#include "support/ui_fixture.h"

namespace apex {
namespace {

const std::string kDejaVu = std::string(APEX_SOURCE_DIR) + "/assets/fonts/DejaVuSans.ttf";

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Font fields are big-endian, so each byte shifts the earlier ones up: 01 02 reads as 0x0102, or
// 258. n may be at most 4.
uint32_t Get(const Bytes& b, size_t off, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b[off + i];
    return v;
}
void Put(Bytes& b, size_t off, int n, uint32_t v) {
    for (int i = n - 1; i >= 0; --i, v >>= 8) b[off + i] = static_cast<uint8_t>(v);
}
// Offset of a table's directory record.
size_t Record(const Bytes& b, const char* tag) {
    // The table count sits at byte 4 and the 16-byte records start at byte 12, so a result of 0
    // can't be mistaken for a found record.
    for (size_t i = 0, n = Get(b, 4, 2); i < n; ++i)
        if (std::equal(tag, tag + 4, b.begin() + 12 + 16 * i)) return 12 + 16 * i;
    return 0;
}
size_t TableAt(const Bytes& b, const char* tag) { return Get(b, Record(b, tag) + 8, 4); }

class DamagedFonts : public test::UiFixture {
protected:
    std::string Write(const Bytes& b) {
        // The process id keeps test processes running side by side apart. Within one process each
        // write replaces the last file, so TearDown has a single file to remove.
        const auto path = std::filesystem::temp_directory_path() / ("apex-font-" + std::to_string(::getpid()) + ".ttf");
        // The stream is a temporary, flushed and closed at the end of this statement, before the
        // path is handed to a loader.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        return path.string();
    }
    void TearDown() override {
        std::filesystem::remove(std::filesystem::temp_directory_path() /
                                ("apex-font-" + std::to_string(::getpid()) + ".ttf"));
        UiFixture::TearDown();
    }
};

TEST_F(DamagedFonts, AreRefusedAndTheRestOfTheStackDraws) {
    const Bytes good = ReadAll(kDejaVu);
    // An unreadable file gives empty bytes; stop here, before the damage functions index into
    // them.
    ASSERT_GT(good.size(), 100000u);
    EXPECT_EQ(CheckTrueTypeFont(good.data(), good.size()).fault, "");
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"fifty bytes", [](Bytes& b) { b.resize(50); }},
        {"truncated", [](Bytes& b) { b.resize(b.size() / 2); }},
        {"table count beyond the file", [](Bytes& b) { Put(b, 4, 2, 0xFFFF); }},
        {"table offset past the end",
         [](Bytes& b) { Put(b, Record(b, "glyf") + 8, 4, static_cast<uint32_t>(b.size() - 4)); }},
        {"cmap subtable outside cmap", [](Bytes& b) { Put(b, TableAt(b, "cmap") + 8, 4, 0xFFFFFF00u); }},
        {"cmap search fields",
         [](Bytes& b) {
             // The format 4 subtable's rangeShift steers stb's binary search.
             size_t cmap = TableAt(b, "cmap");
             for (size_t i = 0, n = Get(b, cmap + 2, 2); i < n; ++i) {
                 size_t sub = cmap + Get(b, cmap + 4 + 8 * i + 4, 4);
                 if (Get(b, sub, 2) == 4) Put(b, sub + 12, 2, 0xFFFE);
             }
         }},
        {"metrics count", [](Bytes& b) { Put(b, TableAt(b, "hhea") + 34, 2, 0xFFFF); }},
        {"glyph past glyf",
         [](Bytes& b) {
             // loca has one entry more than there are glyphs, so entry number glyphs is the end of
             // the last glyph.
             size_t loca = TableAt(b, "loca"), glyphs = Get(b, TableAt(b, "maxp") + 4, 2);
             bool wide = Get(b, TableAt(b, "head") + 50, 2) == 1;
             uint32_t past = Get(b, Record(b, "glyf") + 12, 4) + 4096;
             // Long entries hold byte offsets, short ones half of them, hence past / 2.
             if (wide)
                 Put(b, loca + 4 * glyphs, 4, past);
             else
                 Put(b, loca + 2 * glyphs, 2, past / 2);
         }},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        c.damage(bad);
        EXPECT_NE(CheckTrueTypeFont(bad.data(), bad.size()).fault, "") << c.name;
        const std::string path = Write(bad);
        try {
            Font::Load({path});
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(path + ": damaged font (", 0), 0u) << e.what();
        }
        // With a good font behind it, the damaged one is dropped instead of making the load throw.
        auto font = Font::Load({path, kDejaVu});
        EXPECT_EQ(font->paths(), std::vector<std::string>{kDejaVu}) << c.name;
        EXPECT_TRUE(font->HasCharacter('A')) << c.name;
        EXPECT_GT(font->GetGlyph('A', 24).advance, 0.f) << c.name;
    }
}

// Random damage near the tables the reader walks; whatever is accepted must draw without
// reading outside the file (the sanitizer build checks the reads).
TEST_F(DamagedFonts, RandomDamageIsRefusedOrDrawsSafely) {
    const Bytes good = ReadAll(kDejaVu);
    std::mt19937 rng(14);
    const size_t hot[] = {0,
                          TableAt(good, "cmap"),
                          TableAt(good, "loca"),
                          TableAt(good, "hhea"),
                          TableAt(good, "kern"),
                          TableAt(good, "GPOS"),
                          TableAt(good, "glyf")};
    int refused = 0;
    for (int round = 0; round < 60; ++round) {
        Bytes bad = good;
        const size_t base = hot[round % std::size(hot)];
        // Each round spoils up to eight bytes in the 2048 after one start; 60 rounds over seven
        // starts visit each at least eight times.
        for (int k = 0; k < 8; ++k) bad[base + rng() % 2048] = static_cast<uint8_t>(rng());
        const std::string path = Write(bad);
        try {
            auto font = Font::Load({path});
            for (uint32_t cp : {0x41u, 0x56u, 0x67u, 0x30u, 0x3Fu, 0x4E2Du, 0xE9u}) {
                font->GetGlyph(cp, 24);
                font->Kerning('A', cp, 24);
            }
        } catch (const DataError&) {
            ++refused;
        }
    }
    // With no refusal at all, the loop would pass even if nothing were checked.
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace apex
