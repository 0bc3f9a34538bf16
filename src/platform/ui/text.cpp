/*
 * Turns a marked-up UTF-8 string into coloured glyph quads and draws them on the canvas.
 * Text::Parse decodes the bytes and turns markup into a colour per character, FittedSize picks a
 * font size from advances alone, and Layout fetches the glyphs, breaks lines with WrapLines and
 * places each glyph in local units. Draw then maps those quads to screen pixels. The font's atlas
 * is shared state that can grow or be cleared while Layout fetches glyphs, so Draw reads the atlas
 * and its size only after the final layout.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

namespace apex {
namespace {

// Takes in Hangul syllables, CJK punctuation and full-width forms besides ideographs. WrapLines
// may break on either side of such a character, unless NoLineStart or NoLineEnd forbids it.
bool IsCjk(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}
// 0x3000 is the ideographic space. The no-break space U+00A0 is not listed, so it gives no break
// of its own and is laid out like a printable character.
bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }
// Closing punctuation never starts a line and opening punctuation never ends one (CJK line
// breaking rules, which also suit Latin marks set after CJK text).
bool NoLineStart(uint32_t c) {
    static constexpr std::u32string_view kClosers =
        U",.!?;:)]}%\u3001\u3002\uFF0C\uFF0E\uFF01\uFF1F\uFF1B\uFF1A\uFF09\uFF3D\uFF5D\u300D\u300F\u3011\u300B"
        U"\u3009\u201D\u2019\u2026\u00B7\u30FC\u301C";
    return kClosers.find(static_cast<char32_t>(c)) != std::u32string_view::npos;
}
bool NoLineEnd(uint32_t c) {
    static constexpr std::u32string_view kOpeners = U"([{\uFF08\uFF3B\uFF5B\u300C\u300E\u3010\u300A\u3008\u201C\u2018";
    return kOpeners.find(static_cast<char32_t>(c)) != std::u32string_view::npos;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One character on its way through wrapping. WrapLines reads only `cp` and `advance`, so
// FittedSize leaves `glyph` empty. The advance must be in the same unit as the width passed to
// WrapLines.
struct Item {
    uint32_t cp;
    Color color;
    float advance;
    Glyph glyph;
};

}  // namespace

// The lead byte gives the count `n` of continuation bytes and the top bits of the code point; each
// continuation byte adds six bits. E4 B8 AD has n = 2 and starts at 4, then becomes 0x138 and
// finally 0x4E2D.
std::u32string Text::DecodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = n >= 0;
        for (int k = 1; ok && k <= n; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2)
                ok = false;
            else
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Only the lead byte is skipped, so decoding picks up again at the very next byte. A
        // string ending in E4 B8 gives two replacement characters, one for each byte.
        if (!ok) {
            out.push_back(0xFFFD);  // a broken byte shows as the replacement character
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

// Accepts a name in either case, #RRGGBB or #RRGGBBAA, optionally in matching quotes. `out` is
// written only on success, and Parse leaves a tag as text when this returns false.
bool Text::ParseColor(const std::string& markup, Color& out) {
    static const std::map<std::string, uint32_t> named{
        {"aqua", 0x00ffffff},    {"black", 0x000000ff},    {"blue", 0x0000ffff},      {"brown", 0xa52a2aff},
        {"cyan", 0x00ffffff},    {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff},   {"green", 0x008000ff},
        {"grey", 0x808080ff},    {"gray", 0x808080ff},     {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
        {"magenta", 0xff00ffff}, {"maroon", 0x800000ff},   {"navy", 0x000080ff},      {"olive", 0x808000ff},
        {"orange", 0xffa500ff},  {"purple", 0x800080ff},   {"red", 0xff0000ff},       {"silver", 0xc0c0c0ff},
        {"teal", 0x008080ff},    {"white", 0xffffffff},    {"yellow", 0xffff00ff}};
    uint32_t v = 0;
    std::string s = markup;
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    if (!s.empty() && s[0] == '#') {
        if (s.size() != 7 && s.size() != 9) return false;
        for (size_t i = 1; i < s.size(); ++i) {
            int d = HexDigit(s[i]);
            if (d < 0) return false;
            v = (v << 4) | static_cast<uint32_t>(d);
        }
        // Six digits mean an opaque colour: #FF8000 is read as 0xFF8000 and becomes 0xFF8000FF,
        // the same RRGGBBAA order as the named table.
        if (s.size() == 7) v = (v << 8) | 0xff;
    } else {
        std::string lower = s;
        // The lambda takes an unsigned char because tolower is undefined for negative values,
        // which a plain char can hold for bytes above 0x7F.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        auto it = named.find(lower);
        if (it == named.end()) return false;
        v = it->second;
    }
    out = {((v >> 24) & 0xff) / 255.f, ((v >> 16) & 0xff) / 255.f, ((v >> 8) & 0xff) / 255.f, (v & 0xff) / 255.f};
    return true;
}

std::vector<TextRun> Text::Parse(const std::string& utf8, bool rich, Color base) {
    std::vector<TextRun> out;
    // The bottom entry is the label's own colour and is never popped, so stack.back() is valid
    // throughout and text after the last closing tag returns to `base`.
    std::vector<Color> stack{base};
    const std::u32string cps = DecodeUtf8(utf8);
    for (size_t i = 0; i < cps.size(); ++i) {
        if (rich && cps[i] == '<') {
            size_t close = cps.find('>', i);
            if (close != std::u32string::npos) {
                std::string tag;
                // A non-ASCII character becomes '?', which keeps the tag to one byte per character
                // and stops it from matching a known tag by accident.
                for (size_t k = i + 1; k < close; ++k) tag += cps[k] < 0x80 ? static_cast<char>(cps[k]) : '?';
                Color c;
                if (tag.rfind("color=", 0) == 0 && ParseColor(tag.substr(6), c)) {
                    // Markup sets its own colour but keeps the label's fade: a tag with alpha 0.5
                    // inside a label with alpha 0.5 ends at 0.25.
                    c.a *= base.a;
                    stack.push_back(c);
                    i = close;
                    continue;
                }
                if (tag == "/color" && stack.size() > 1) {
                    stack.pop_back();
                    i = close;
                    continue;
                }
                // Bold and italic tags are swallowed without changing the run, since TextRun
                // carries only a colour.
                if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i") {
                    i = close;
                    continue;
                }
            }
        }
        // Reached by ordinary characters and by a '<' that opened no accepted tag. Only that '<'
        // is emitted here; the rest of the rejected tag follows as plain characters on later
        // passes.
        out.push_back({cps[i], stack.back()});
    }
    return out;
}

Font& Text::GetFont() const { return font ? *font : *Font::Default(); }

namespace {
float WidthOf(const std::vector<Item>& l) {
    float w = 0;
    for (auto& it : l) w += it.advance;
    return w;
}

// Breaks the characters into lines no wider than `maxWidth` (with `wrap`): at spaces and between
// CJK characters, never before closing or after opening punctuation. A word longer than a line
// is cut inside, which `cut` tells.
std::vector<std::vector<Item>> WrapLines(const std::vector<Item>& items, bool wrap, float maxWidth, bool* cut) {
    // Starting with one line means empty input still yields one empty line, and a final '\n' adds
    // another.
    std::vector<std::vector<Item>> lines(1);
    float width = 0;
    for (const Item& item : items) {
        auto& cur = lines.back();
        if (item.cp == '\n') {
            lines.emplace_back();
            width = 0;
            continue;
        }
        // The test for an empty line lets a character wider than `maxWidth` have a line to itself.
        // The small tolerance keeps rounding in the summed advances from wrapping text that fits
        // exactly.
        if (wrap && !cur.empty() && width + item.advance > maxWidth + 1e-3f) {
            if (IsSpace(item.cp)) {  // the space becomes the break
                lines.emplace_back();
                width = 0;
                continue;
            }
            size_t bp = 0;
            // Searches backwards for the last allowed break; p == cur.size() means just before
            // `item`. With room for four equal characters, "ab cd" overflows at 'd', the break is
            // found at p = 3, and the lines become "ab" and "cd".
            for (size_t p = cur.size(); p > 0; --p) {
                const uint32_t before = cur[p - 1].cp, after = p < cur.size() ? cur[p].cp : item.cp;
                if ((IsSpace(before) || IsCjk(before) || IsCjk(after)) && !NoLineStart(after) && !NoLineEnd(before)) {
                    bp = p;
                    break;
                }
            }
            if (bp == 0) {  // one long word: break inside it
                bp = cur.size();
                if (cut) *cut = true;
            }
            std::vector<Item> next(cur.begin() + static_cast<long>(bp), cur.end());
            cur.resize(bp);
            while (!cur.empty() && IsSpace(cur.back().cp)) cur.pop_back();
            while (!next.empty() && IsSpace(next.front().cp)) next.erase(next.begin());
            // Growing `lines` can move its elements, so `cur` must not be used after this. The
            // carried characters count against the new line, hence the fresh width.
            lines.push_back(std::move(next));
            width = WidthOf(lines.back());
        }
        lines.back().push_back(item);
        width += item.advance;
    }
    return lines;
}
}  // namespace

int Text::FittedSize(const RectPx& rect, const std::vector<TextRun>& runs) const {
    if (!bestFit || fontSize <= minFontSize) return fontSize;
    // Advances and line heights grow in step with the size, so one measure at the largest size
    // answers for all of them.
    Font& f = GetFont();
    std::vector<Item> items;
    for (const TextRun& r : runs)
        if (r.codepoint != '\r') items.push_back({r.codepoint, r.color, f.Advance(r.codepoint, fontSize), {}});
    const float lineH = (f.Ascent(fontSize) - f.Descent(fontSize) + f.LineGap(fontSize)) * lineSpacing;
    const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    // Rather than measuring again at `size`, this enlarges the rectangle by the inverse ratio. For
    // fontSize 40 and size 20, a 200 by 50 rectangle is tested as 400 by 100 against the advances
    // at 40.
    auto fits = [&](int size) {
        const float grow = static_cast<float>(fontSize) / static_cast<float>(size);
        bool cut = false;
        const auto lines = WrapLines(items, wrap, rect.w * grow, &cut);
        if (cut || static_cast<float>(lines.size()) * lineH > rect.h * grow + 1e-3f) return false;
        for (const auto& l : lines)
            if (WidthOf(l) > rect.w * grow + 1e-3f) return false;
        return true;
    };
    int lo = std::max(1, minFontSize), hi = fontSize;  // the smallest size is the floor even if it does not fit
    if (fits(hi)) return hi;
    // `hi` is always a size that failed, and `lo` one that fitted or the floor. From 24 and 40, a
    // fit at 32 moves `lo` there and a failure at 36 moves `hi`, until they are neighbours.
    while (lo < hi - 1) {
        const int mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

TextLayout Text::Layout(const RectPx& rect, float pixelScale) const {
    Font& f = GetFont();
    TextLayout out;
    const std::vector<TextRun> runs = Parse(text, richText, color);
    const int size = FittedSize(rect, runs);
    // Glyphs are rasterised at screen size so they stay sharp, then scaled back by `k`. Size 14 at
    // scale 2.5 gives R = 35 and k = 0.4. As `k` is taken from the clamped R, the local size holds
    // even at the limits.
    const int R = std::clamp(static_cast<int>(std::lround(size * pixelScale)), 1, 512);
    out.rasterSize = R;
    out.fontSize = size;
    const float k = static_cast<float>(size) / R;  // local units per raster pixel
    const float ascent = f.Ascent(R) * k, descent = f.Descent(R) * k, gap = f.LineGap(R) * k;
    const float lineH = (ascent - descent + gap) * lineSpacing;

    std::vector<Item> items;
    for (const TextRun& r : runs) {
        if (r.codepoint == '\r') continue;
        if (r.codepoint == '\n') {
            items.push_back({'\n', r.color, 0, {}});
            continue;
        }
        const Glyph g = f.GetGlyph(r.codepoint, R);
        items.push_back({r.codepoint, r.color, g.advance * k, g});
    }
    std::vector<std::vector<Item>> lines =
        WrapLines(items, horizontalOverflow == HorizontalWrapMode::Wrap, rect.w, nullptr);

    // Relies on the order of TextAnchor: MiddleRight is 5, so col is 2 (right) and row is 1
    // (middle).
    const int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    const float total = lineH * lines.size();
    // y points up, so `top` is the upper edge of the text block. With y = 0, height 100 and two
    // lines of 20, it is 100, 70 or 40 for upper, middle and lower.
    const float top = row == 0 ? rect.y + rect.h : row == 1 ? rect.y + rect.h / 2 + total / 2 : rect.y + total;
    for (size_t li = 0; li < lines.size(); ++li) {
        auto& l = lines[li];
        float w = WidthOf(l);
        // Trailing spaces are left out of the width, or they would push centred and right-aligned
        // text to the left.
        for (size_t e = l.size(); e > 0 && IsSpace(l[e - 1].cp); --e) w -= l[e - 1].advance;
        float pen = col == 0 ? rect.x : col == 1 ? rect.x + (rect.w - w) / 2 : rect.x + rect.w - w;
        const float baseline = top - ascent - lineH * li;
        std::u32string plain;
        for (auto& it : l) {
            plain.push_back(it.cp);
            if (!IsSpace(it.cp)) {
                LaidGlyph lg;
                lg.codepoint = it.cp;
                lg.line = static_cast<int>(li);
                lg.local = {pen + it.glyph.left * k, baseline + it.glyph.bottom * k, it.glyph.width * k,
                            it.glyph.height * k};
                lg.atlasRect = it.glyph.atlasRect;
                lg.color = it.color;
                lg.present = it.glyph.present;
                out.glyphs.push_back(lg);
            }
            pen += it.advance;
        }
        out.lines.push_back(plain);
    }
    return out;
}

void Text::Draw(const UiLayout& l) {
    if (text.empty() || fontSize <= 0) return;
    const float scale = l.PixelScale();
    if (scale < 1e-4f) return;
    Font& f = GetFont();
    uint64_t gen = f.generation();
    TextLayout lay = Layout(l.rect, scale);
    if (f.generation() != gen) lay = Layout(l.rect, scale);  // the atlas was cleared meanwhile
    // Texture coordinates depend on the current atlas height: row 256 is 0.5 in a 512-row atlas
    // but 0.25 once it has grown to 1024.
    const float aw = static_cast<float>(f.atlas()->width()), ah = static_cast<float>(f.atlas()->height());
    const Color tintc = tint;
    for (const LaidGlyph& g : lay.glyphs) {
        if (!g.present || g.atlasRect.w <= 0) continue;
        const RectPx& r = g.local;
        // Each corner is mapped separately so rotated labels work. The order, bottom-left,
        // top-left, top-right, bottom-right, must match `uvs`.
        Vector2 corners[4] = {l.ToScreen({r.x, r.y}), l.ToScreen({r.x, r.y + r.h}), l.ToScreen({r.x + r.w, r.y + r.h}),
                              l.ToScreen({r.x + r.w, r.y})};
        const RectPx& a = g.atlasRect;
        Vector2 uvs[4] = {{a.x / aw, a.y / ah},
                          {a.x / aw, (a.y + a.h) / ah},
                          {(a.x + a.w) / aw, (a.y + a.h) / ah},
                          {(a.x + a.w) / aw, a.y / ah}};
        // The tint is applied per glyph instead of through drawColor(), because the run colours
        // already include `color` or the markup that replaced it.
        Color c{g.color.r * tintc.r, g.color.g * tintc.g, g.color.b * tintc.b, g.color.a * tintc.a};
        if (c.a > 0) Draw2D::Quad(f.atlas(), corners, uvs, c);
    }
}

}  // namespace apex
