#pragma once
// UTF-8 label: size, colour, nine-way alignment, explicit and automatic line breaks, and the
// colour markup <color=name>...</color> / <color=#RRGGBB[AA]>...</color>.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/events.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"

namespace apex {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };

struct TextRun {
    uint32_t codepoint;
    Color color;
};

struct LaidGlyph {
    uint32_t codepoint = 0;
    int line = 0;
    RectPx local;      // quad in the text's local units
    RectPx atlasRect;  // pixels in the font atlas
    Color color;
    bool present = true;
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;  // printable characters, spaces excluded
    std::vector<std::u32string> lines;
    int rasterSize = 0;
    int fontSize = 0;  // the size laid out at: `fontSize`, or smaller under best fit
};

class Text : public Graphic, public IStateReporter {
    APEX_COMPONENT(Text)
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    float lineSpacing = 1;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    // Best fit: the largest size from `fontSize` down to `minFontSize` at which the text fits its
    // rectangle without cutting a word (one word per language's name, say, that runs long).
    bool bestFit = false;
    int minFontSize = 24;

    void Fields(FieldVisitor& v) override {
        Graphic::Fields(v);
        v("text", text);
        v("fontSize", fontSize);
        v("alignment", alignment);
        v("richText", richText);
        v("lineSpacing", lineSpacing);
        v("horizontalOverflow", horizontalOverflow);
        v("bestFit", bestFit);
        v("minFontSize", minFontSize);
    }

    // Lays the text out in `rect` for glyphs rasterised at `pixelScale` pixels per unit.
    TextLayout Layout(const RectPx& rect, float pixelScale) const;
    void Draw(const UiLayout& layout) override;
    void ReportState(WidgetState& s) const override { s.text = text; }

    std::shared_ptr<Font> font;  // the default font when null
    Font& GetFont() const;

    // Markup parsing: plain characters with their colours. Unknown tags stay as text.
    static std::vector<TextRun> Parse(const std::string& utf8, bool rich, Color base);
    static std::u32string DecodeUtf8(const std::string& s);
    static bool ParseColor(const std::string& markup, Color& out);

private:
    // The size the parsed text is laid out at in `rect` (local units).
    int FittedSize(const RectPx& rect, const std::vector<TextRun>& runs) const;
};

}  // namespace apex
