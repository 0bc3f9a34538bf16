#include <gtest/gtest.h>

#include "support/ui_fixture.h"

namespace apex {
namespace {
using test::UiFixture;

// Encodes one, two or three bytes per character, which covers text up to U+FFFF. U+8D5B, for
// example, becomes E8 B5 9B.
std::string Utf8(const std::u32string& s) {
    std::string o;
    for (char32_t c : s) {
        if (c < 0x80)
            o += static_cast<char>(c);
        else if (c < 0x800)
            o += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else
            o += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (c & 0x3F))};
    }
    return o;
}

class TextLayoutTest : public UiFixture {
protected:
    // The font size must stay equal to the 40 used to measure advances in the wrapping test.
    Text* Label(const std::string& s, Vector2 size, TextAnchor a = TextAnchor::UpperLeft) {
        GameObject* g = Rect("Label", nullptr, size);
        auto* t = g->AddComponent<Text>();
        t->text = s;
        t->fontSize = 40;
        t->alignment = a;
        return t;
    }
    std::vector<std::string> Lines(Text* t) {
        std::vector<std::string> out;
        for (auto& l : t->Layout(t->rectTransform()->rect(), 1).lines) out.push_back(Utf8(l));
        return out;
    }
};

TEST_F(TextLayoutTest, WrapsLatinAtSpacesAndCjkBetweenCharacters) {
    // Widths chosen around the glyphs' own advances so the break points are unambiguous.
    Text* t = Label("x", {1000, 100});
    Font& f = t->GetFont();
    const float cjk = f.GetGlyph(U'赛', 40).advance, space = f.GetGlyph(' ', 40).advance;
    float word = 0;
    for (char c : std::string("Drift")) word += f.GetGlyph(static_cast<unsigned char>(c), 40).advance;

    t->text = "Drift Drift";
    t->rectTransform()->sizeDelta = {word + space + word / 2, 100};
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"Drift", "Drift"}));

    t->text = "赛车漂移比赛";
    t->rectTransform()->sizeDelta = {cjk * 4 + 1, 100};
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"赛车漂移", "比赛"}));

    // Mixed: a Latin word is kept whole after CJK text; a CJK run may break right before it.
    t->text = "漂移Drift";
    t->rectTransform()->sizeDelta = {cjk * 2 + word / 2, 100};
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"漂移", "Drift"}));

    // Closing marks never start a line and opening ones never end one: the character before the
    // mark, or the opener, moves down with it.
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } marks[] = {
        {"赛车漂移！", {"赛车漂", "移！"}},
        {"赛车漂移，比赛", {"赛车漂", "移，比赛"}},
        {"赛车漂「移」", {"赛车漂", "「移」"}},
    };
    t->rectTransform()->sizeDelta = {cjk * 4 + 1, 100};
    for (const Case& c : marks) {
        t->text = c.text;
        EXPECT_EQ(Lines(t), c.lines) << c.text;
    }

    t->text = "第1圈\n第2圈";
    t->rectTransform()->sizeDelta = {1000, 100};
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"第1圈", "第2圈"}));

    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    t->text = "赛车漂移比赛";
    t->rectTransform()->sizeDelta = {cjk * 2, 100};
    EXPECT_EQ(Lines(t).size(), 1u);
}

// Best fit takes the largest size at which the text fits without cutting a word, and no smaller.
TEST_F(TextLayoutTest, BestFitShrinksWhatRunsLongAndLeavesWhatFits) {
    Text* t = Label("x", {420, 100});
    t->fontSize = 60;
    t->bestFit = true;
    t->minFontSize = 24;
    const RectPx r = t->rectTransform()->rect();
    // The text laid out at `size` without best fit: do its line boxes fit the rectangle, with no
    // word cut?
    auto fitsAt = [&](int size) {
        Text* probe = Label(t->text, {420, 100});
        probe->fontSize = size;
        const TextLayout l = probe->Layout(probe->rectTransform()->rect(), 1);
        Font& f = probe->GetFont();
        const float lineH = f.Ascent(size) - f.Descent(size) + f.LineGap(size);
        float right = -1e9f;
        for (const LaidGlyph& g : l.glyphs) right = std::max(right, g.local.x + g.local.w);
        size_t words = 1;
        for (char c : t->text) words += c == ' ';
        return right <= r.x + r.w + 0.5f && l.lines.size() * lineH <= r.h + 0.5f && l.lines.size() <= words;
    };
    struct Case {
        const char* text;
        bool shrinks;
    } cases[] = {
        {"灯塔之路", false},           // fits at its own size
        {"Midnight Boulevard", true},  // one line at 60 is too wide, two too tall
        {"Lighthouse Run", true},
    };
    for (const Case& c : cases) {
        t->text = c.text;
        const int size = t->Layout(r, 1).fontSize;
        EXPECT_EQ(size < 60, c.shrinks) << c.text << " laid out at " << size;
        EXPECT_TRUE(fitsAt(size)) << c.text << " at " << size;
        if (size < 60) {
            EXPECT_FALSE(fitsAt(size + 1)) << c.text << ": " << size + 1 << " fits too";
        }
    }
    // A word too long for the line at any size stops at the smallest size; without best fit the
    // size is the authored one.
    t->text = "SupercalifragilisticexpialidociousSupercalifragilisticexpialidocious";
    EXPECT_EQ(t->Layout(r, 1).fontSize, 24);
    t->bestFit = false;
    t->text = "Midnight Boulevard";
    EXPECT_EQ(t->Layout(r, 1).fontSize, 60);
}

TEST_F(TextLayoutTest, EveryGlyphOfMixedTextIsRealNotTofu) {
    Text* t = Label("金币 Coins 钻石 Diamonds ×2", {1600, 100});
    TextLayout l = t->Layout(t->rectTransform()->rect(), 1);
    // 2 + 5 + 2 + 8 + 2 characters: the four spaces produce no laid glyph.
    ASSERT_EQ(l.glyphs.size(), 19u);
    const auto& atlas = t->GetFont().atlas()->pixels();
    for (const LaidGlyph& g : l.glyphs) {
        EXPECT_TRUE(g.present) << static_cast<uint32_t>(g.codepoint);
        // Counts the glyph's atlas pixels above half coverage; a rectangle left blank would fail
        // even though the glyph says it is present.
        int covered = 0;
        for (int y = 0; y < g.atlasRect.h; ++y)
            for (int x = 0; x < g.atlasRect.w; ++x)
                covered += atlas[(static_cast<size_t>(g.atlasRect.y) + y) * Font::kAtlasSize + g.atlasRect.x + x] > 128;
        EXPECT_GT(covered, 4) << static_cast<uint32_t>(g.codepoint);
    }
    // CJK glyphs sit on the same baseline band as Latin capitals.
    EXPECT_NEAR(l.glyphs[0].local.y + l.glyphs[0].local.h, l.glyphs[2].local.y + l.glyphs[2].local.h, 8);
}

// Pixels of a glyph's rectangle in the font's atlas, bottom row first.
std::vector<uint8_t> GlyphPixels(const Font& f, const Glyph& g) {
    std::vector<uint8_t> out;
    const Texture& a = *f.atlas();
    for (int y = 0; y < g.atlasRect.h; ++y)
        for (int x = 0; x < g.atlasRect.w; ++x)
            out.push_back(a.pixels()[(static_cast<size_t>(g.atlasRect.y) + y) * a.width() + g.atlasRect.x + x]);
    return out;
}

TEST_F(TextLayoutTest, AtlasGrowsTallerKeepingItsGlyphsThenClearsWhenFull) {
    auto font = Font::Load({std::string(APEX_SOURCE_DIR) + "/assets/fonts/DejaVuSans.ttf"});
    ASSERT_EQ(font->atlas()->height(), Font::kAtlasFirstRows);
    const Glyph a = font->GetGlyph('A', 200);
    const std::vector<uint8_t> aPixels = GlyphPixels(*font, a);
    const uint64_t generation = font->generation();
    const std::u32string chars = U"BCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (char32_t c : chars) font->GetGlyph(c, 200);
    // Sixty-odd glyphs this big need more than the first rows: the atlas grew instead of clearing.
    EXPECT_GT(font->atlas()->height(), Font::kAtlasFirstRows);
    EXPECT_EQ(font->atlas()->width(), Font::kAtlasSize);
    EXPECT_EQ(font->generation(), generation);
    const Glyph& again = font->GetGlyph('A', 200);
    EXPECT_EQ(again.atlasRect.x, a.atlasRect.x);
    EXPECT_EQ(again.atlasRect.y, a.atlasRect.y);
    EXPECT_EQ(GlyphPixels(*font, again), aPixels);

    // At its full size a full atlas is cleared for the glyphs to come.
    for (int px : {400, 500})
        for (char32_t c : chars) font->GetGlyph(c, px);
    EXPECT_EQ(font->atlas()->height(), Font::kAtlasSize);
    EXPECT_GT(font->generation(), generation);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInsideTheRectangle) {
    struct Case {
        TextAnchor a;
        int col, row;  // 0 start, 1 centre, 2 end
    };
    for (Case c : {Case{TextAnchor::UpperLeft, 0, 0}, Case{TextAnchor::MiddleCenter, 1, 1},
                   Case{TextAnchor::LowerRight, 2, 2}}) {
        Text* t = Label("OK", {400, 200}, c.a);
        TextLayout l = t->Layout(t->rectTransform()->rect(), 1);
        ASSERT_EQ(l.glyphs.size(), 2u);
        const float left = l.glyphs[0].local.x, right = l.glyphs[1].local.x + l.glyphs[1].local.w;
        const float mid = (left + right) / 2;
        // The box runs from -200 to 200, so ink 60 wide should be centred at -170, 0 or 170. The
        // tolerance of 6 allows for the blank margins beside the letters.
        const float expect = c.col == 0 ? -200 + (right - left) / 2 : c.col == 1 ? 0 : 200 - (right - left) / 2;
        EXPECT_NEAR(mid, expect, 6) << static_cast<int>(c.a);
        const float top = l.glyphs[0].local.y + l.glyphs[0].local.h;
        // The box's top is 100 and its bottom -100; the allowances leave room above the capitals
        // and below the baseline.
        if (c.row == 0) {
            EXPECT_GT(top, 100 - 45);
        } else if (c.row == 2) {
            EXPECT_LT(l.glyphs[0].local.y, -100 + 25);
        } else {
            EXPECT_NEAR(top, 15, 15);
        }
        t->gameObject()->SetActive(false);
    }
}

TEST_F(TextLayoutTest, ColourMarkupTintsItsRunAndUnknownTagsStayText) {
    struct Case {
        const char* text;
        size_t glyphs;
        Color second;
    };
    const Color white{1, 1, 1, 1};
    // The parser returns one entry per character. An unknown tag is kept as text: 1 + 12 + 1 gives
    // 14, and the second entry is then its opening bracket in the base colour.
    for (Case c : {Case{"a<color=green>b</color>c", 3, Color(0, 128 / 255.f, 0, 1)},
                   Case{"a<color=#FF8000>b</color>c", 3, Color(1, 128 / 255.f, 0, 1)},
                   Case{"a<color=#00000080>b</color>c", 3, Color(0, 0, 0, 128 / 255.f)},
                   Case{"a<colour=red>b", 14, white}, Case{"a<color=nonsense>b", 18, white}}) {
        auto runs = Text::Parse(c.text, true, white);
        ASSERT_EQ(runs.size(), c.glyphs) << c.text;
        EXPECT_EQ(runs[1].color, c.second) << c.text;
        EXPECT_EQ(runs.back().color, white) << c.text;
    }
    EXPECT_EQ(Text::Parse("<color=red>x</color>", false, white).size(), 20u);  // rich text off
    // 0xFF is never valid in UTF-8, so it becomes one U+FFFD and decoding goes on with the b. The
    // literal is split because b would otherwise be read as a hex digit of the escape.
    EXPECT_EQ(Text::DecodeUtf8("a\xff"
                               "b"),
              (std::u32string{U'a', 0xFFFD, U'b'}));
}

TEST_F(TextLayoutTest, DrawsOneQuadPerVisibleGlyphFromTheAtlas) {
    Text* t = Label("赛车 GO", {600, 100});
    t->color = {1, 0, 0, 1};
    Draw2D::BuildFrame();
    ASSERT_EQ(Draw2D::vertices().size(), 4u * 4);
    ASSERT_FALSE(Draw2D::commands().empty());
    EXPECT_EQ(Draw2D::commands().back().texture, t->GetFont().atlas());
    EXPECT_EQ(Draw2D::vertices()[0].color, t->color);
    // Texture coordinates are the glyph's pixels over the atlas's own size (it grows taller).
    const LaidGlyph first = t->Layout(t->rectTransform()->rect(), 1).glyphs[0];
    const Texture& atlas = *t->GetFont().atlas();
    EXPECT_FLOAT_EQ(Draw2D::vertices()[1].uv.x * atlas.width(), first.atlasRect.x);
    EXPECT_FLOAT_EQ(Draw2D::vertices()[1].uv.y * atlas.height(), first.atlasRect.y + first.atlasRect.h);
    t->gameObject()->transform()->SetLocalScale({0, 0, 0});  // grown from nothing: nothing drawn
    Draw2D::BuildFrame();
    EXPECT_TRUE(Draw2D::vertices().empty());
}

}  // namespace
}  // namespace apex
