/*
 * Walks the tables of a TrueType file with bounds-checked reads and reports the first fault met.
 * CheckTrueTypeFont checks the table directory first, then cuts out a Range for each table and
 * passes it to the check for that table. A failed read throws Bad, which ends in the result's
 * fault text, except inside the kern and GPOS checks, where it only clears that table's flag.
 * Order matters: the directory has to be checked before Table scans it, and the glyph count has to
 * be known before the metrics and outlines are measured against it.
 */
#include "platform/ui/font_check.h"

#include <algorithm>
#include <vector>

namespace apex {
namespace {

// Thrown by a failed check. An empty text is allowed: CheckTrueTypeFont reports it as "damaged
// table", while the kern and GPOS checks discard it.
struct Bad {
    std::string what;
};

// A window of the file; every read outside it is a fault.
struct Range {
    const uint8_t* d;
    size_t n;
    void Need(size_t off, size_t len, const char* what) const {
        // Comparing len with n - off, rather than off + len with n, keeps a huge length from
        // wrapping round. With n = 10 and off = 4, a len above 6 throws.
        if (off > n || len > n - off) throw Bad{what};
    }
    uint16_t U16(size_t off, const char* what) const {
        Need(off, 2, what);
        return static_cast<uint16_t>(d[off] << 8 | d[off + 1]);
    }
    uint32_t U32(size_t off, const char* what) const {
        Need(off, 4, what);
        // Each high byte is widened to 32 unsigned bits before its shift; as a plain int, a byte
        // of 128 or more would be shifted into the sign bit.
        return static_cast<uint32_t>(d[off]) << 24 | static_cast<uint32_t>(d[off + 1]) << 16 |
               static_cast<uint32_t>(d[off + 2]) << 8 | d[off + 3];
    }
    // The new window runs to the end of its parent, not to the subtable's own length. An offset
    // equal to n gives an empty window, and the first read from that throws.
    Range Sub(size_t off, const char* what) const {
        Need(off, 0, what);
        return {d + off, n - off};
    }
};

// Finds a table by its four-character tag; the first match wins. A missing optional table comes
// back with a null d, which the kern and GPOS checks test for. A table that is listed but reaches
// past the file throws even when it is optional.
Range Table(const Range& file, size_t numTables, const char* tag, bool required) {
    for (size_t i = 0; i < numTables; ++i) {
        const size_t rec = 12 + 16 * i;
        // Compares the tag straight from memory without Need, so the caller must already have
        // checked that all numTables records of 16 bytes lie in the file.
        if (std::equal(tag, tag + 4, file.d + rec)) {
            const uint32_t off = file.U32(rec + 8, "table directory"), len = file.U32(rec + 12, "table directory");
            file.Need(off, len, (std::string(tag) + " table runs past the end of the file").c_str());
            return {file.d + off, len};
        }
    }
    if (required) throw Bad{std::string("no ") + tag + " table"};
    return {nullptr, 0};
}

void CheckCmap(const Range& cmap) {
    const uint16_t n = cmap.U16(2, "cmap header");
    for (uint16_t i = 0; i < n; ++i) {
        // Encoding records are 8 bytes long and start at byte 4; the subtable's offset is the last
        // 4 bytes of each, counted from the start of cmap.
        const Range sub = cmap.Sub(cmap.U32(4 + 8 * i + 4, "cmap encoding records"), "cmap subtable offset");
        switch (sub.U16(0, "cmap subtable")) {
            case 0:
                sub.Need(0, sub.U16(2, "cmap format 0"), "cmap format 0 length");
                break;
            case 4: {
                // The field holds twice the segment count, hence the halving.
                const size_t segs = sub.U16(6, "cmap format 4") / 2;
                // The reader's binary search trusts these three; they must be the ones segs implies.
                size_t pow2 = 1, log2 = 0;
                while (pow2 * 2 <= segs) pow2 *= 2, ++log2;
                // With 39 segments pow2 is 32 and log2 is 5, so the fields must read 64, 5 and 14
                // (78 - 64). Zero segments is refused as well.
                if (segs == 0 || sub.U16(8, "") != 2 * pow2 || sub.U16(10, "") != log2 ||
                    sub.U16(12, "") != 2 * segs - 2 * pow2)
                    throw Bad{"cmap format 4 search fields do not match its segments"};
                // The end codes are followed by two bytes of padding, then the start codes, the
                // deltas and the range offsets, each two bytes a segment. Two segments give 14, 20
                // and 28, so 32 bytes are needed.
                const size_t ends = 14, starts = ends + segs * 2 + 2, ranges = starts + segs * 4;
                sub.Need(0, ranges + segs * 2, "cmap format 4 segments");
                for (size_t s = 0; s < segs; ++s) {
                    const uint16_t end = sub.U16(ends + 2 * s, ""), start = sub.U16(starts + 2 * s, "");
                    const uint16_t rangeOffset = sub.U16(ranges + 2 * s, "");
                    // A range offset counts from its own position in the table, not from the start
                    // of the subtable. A segment from 65 to 90 needs 26 ids, 52 bytes, from there.
                    // Zero means that the segment has no id list.
                    if (rangeOffset && end >= start)
                        sub.Need(ranges + 2 * s + rangeOffset, (static_cast<size_t>(end - start) + 1) * 2,
                                 "cmap format 4 glyph ids");
                }
                break;
            }
            case 6:
                sub.Need(10, static_cast<size_t>(sub.U16(8, "cmap format 6")) * 2, "cmap format 6 glyph ids");
                break;
            case 12:
            case 13:
                sub.Need(16, static_cast<size_t>(sub.U32(12, "cmap format 12")) * 12, "cmap groups");
                break;
            default:
                break;  // formats the reader never uses
        }
    }
}

// Walks a glyph's outline data as the rasteriser will, within [off, end) of glyf.
void CheckGlyph(const Range& glyf, size_t off, size_t end, int numGlyphs, std::vector<int>& components) {
    const Range g{glyf.d + off, end - off};
    g.Need(0, 10, "glyph header");
    const int16_t contours = static_cast<int16_t>(g.U16(0, ""));
    if (contours > 0) {
        // The last contour end is the index of the last point, so the point count is one more.
        const size_t points = static_cast<size_t>(g.U16(10 + 2 * (contours - 1), "glyph contour ends")) + 1;
        size_t at = 10 + 2 * static_cast<size_t>(contours);
        // Steps over the instruction length and the instructions themselves to reach the flags.
        at += 2 + g.U16(at, "glyph instructions");
        size_t xBytes = 0, yBytes = 0;
        for (size_t p = 0; p < points;) {
            g.Need(at, 1, "glyph flags");
            const uint8_t flag = g.d[at++];
            // Bit 8 says that the next byte holds how many more points share this flag, so a count
            // of 3 covers four points.
            size_t repeat = 1;
            if (flag & 8) {
                g.Need(at, 1, "glyph flags");
                repeat += g.d[at++];
            }
            // A coordinate takes one byte when its short bit is set, none when it repeats the
            // previous value, and two otherwise. The x and y arrays follow the flags, so their
            // sizes are known only after the whole flag loop.
            const size_t xb = flag & 2 ? 1 : (flag & 16 ? 0 : 2), yb = flag & 4 ? 1 : (flag & 32 ? 0 : 2);
            xBytes += xb * repeat;
            yBytes += yb * repeat;
            p += repeat;
        }
        g.Need(at, xBytes + yBytes, "glyph coordinates");
    } else if (contours < 0) {
        size_t at = 10;
        // Starting with the "more components" bit set makes the first pass run. Each pass moves at
        // least 6 bytes on and checks the new position, so a chain without an end marker runs out
        // of data and throws.
        for (uint16_t flags = 0x20; flags & 0x20;) {
            flags = g.U16(at, "composite glyph");
            const uint16_t part = g.U16(at + 2, "composite glyph");
            // Has to come before the push: CheckGlyphs uses these numbers as indices into its own
            // arrays.
            if (part >= numGlyphs) throw Bad{"composite glyph names a glyph the font does not have"};
            components.push_back(part);
            // Two glyph arguments take 4 bytes as words or 2 as bytes; then comes a transform of
            // one, two or four 2-byte numbers. Flags 0x29 make a record of 4 + 4 + 2 = 10 bytes
            // with another after it.
            at += 4 + (flags & 1 ? 4 : 2);
            at += flags & 8 ? 2 : flags & 0x40 ? 4 : flags & 0x80 ? 8 : 0;
            g.Need(0, at, "composite glyph");
        }
    }
}

void CheckGlyphs(const Range& head, const Range& maxp, const Range& loca, const Range& glyf, int numGlyphs) {
    (void)maxp;
    const uint16_t format = head.U16(50, "head table");
    if (format > 1) throw Bad{"unknown loca format"};
    // There is one entry more than there are glyphs, because glyph i ends where entry i + 1
    // begins.
    loca.Need(0, (static_cast<size_t>(numGlyphs) + 1) * (format ? 4 : 2), "loca table too short");
    auto at = [&](int i) -> size_t {
        // The short format stores half the byte offset: an entry of 50 means byte 100.
        return format ? loca.U32(4 * i, "") : static_cast<size_t>(loca.U16(2 * i, "")) * 2;
    };
    std::vector<std::vector<int>> parts(numGlyphs);
    for (int i = 0; i < numGlyphs; ++i) {
        const size_t a = at(i), b = at(i + 1);
        // Equal offsets mark a glyph with no outline, such as a space; it has no header to check.
        if (a == b) continue;
        if (a > b) throw Bad{"loca offsets go backwards"};
        glyf.Need(a, b - a, "glyph runs past the glyf table");
        CheckGlyph(glyf, a, b, numGlyphs, parts[i]);
    }
    // Composite glyphs are drawn recursively: a cycle would never end.
    std::vector<uint8_t> state(numGlyphs, 0);  // 0 new, 1 on the path, 2 done
    for (int root = 0; root < numGlyphs; ++root) {
        if (state[root] || parts[root].empty()) continue;
        std::vector<std::pair<int, size_t>> stack{{root, 0}};
        state[root] = 1;
        while (!stack.empty()) {
            // These are references into the stack's top entry. Neither may be used after the push
            // or pop below, which can move or destroy that entry.
            auto& [g, next] = stack.back();
            if (next == parts[g].size()) {
                state[g] = 2;
                stack.pop_back();
                continue;
            }
            const int c = parts[g][next++];
            // Meeting a glyph still on the path closes a loop. One already done is skipped, so a
            // part shared by many composites is walked once.
            if (state[c] == 1) throw Bad{"composite glyphs refer to each other in a loop"};
            if (state[c] == 0) {
                state[c] = 1;
                stack.push_back({c, 0});
            }
        }
    }
}

bool KernReadable(const Range& kern) {
    if (!kern.d) return false;
    try {
        if (kern.U16(2, "") < 1 || kern.U16(8, "") != 1) return true;  // the reader stops there
        // Pairs start at byte 18 and take 6 bytes each.
        kern.Need(18, static_cast<size_t>(kern.U16(10, "")) * 6, "");
        return true;
    } catch (const Bad&) {
        return false;
    }
}

// Format 1 lists a two-byte class for each glyph in a run; format 2 lists 6-byte ranges. Other
// formats pass unchecked, and a short table throws to GposReadable.
void CheckClassDef(const Range& t) {
    const uint16_t format = t.U16(0, "");
    if (format == 1)
        t.Need(6, static_cast<size_t>(t.U16(4, "")) * 2, "");
    else if (format == 2)
        t.Need(4, static_cast<size_t>(t.U16(2, "")) * 6, "");
}

bool GposReadable(const Range& gpos) {
    if (!gpos.d) return false;
    try {
        if (gpos.U16(0, "") != 1 || gpos.U16(2, "") != 0) return true;
        const Range list = gpos.Sub(gpos.U16(8, ""), "");
        const uint16_t lookups = list.U16(0, "");
        for (uint16_t i = 0; i < lookups; ++i) {
            const Range lookup = list.Sub(list.U16(2 + 2 * i, ""), "");
            if (lookup.U16(0, "") != 2) continue;
            const uint16_t subs = lookup.U16(4, "");
            for (uint16_t s = 0; s < subs; ++s) {
                const Range t = lookup.Sub(lookup.U16(6 + 2 * s, ""), "");
                const uint16_t posFormat = t.U16(0, "");
                const Range cover = t.Sub(t.U16(2, ""), "");
                const uint16_t coverFormat = cover.U16(0, "");
                if (coverFormat == 1)
                    cover.Need(4, static_cast<size_t>(cover.U16(2, "")) * 2, "");
                else if (coverFormat == 2)
                    cover.Need(4, static_cast<size_t>(cover.U16(2, "")) * 6, "");
                // The sizes checked below hold only when the first glyph carries a single two-byte
                // value and the second carries none.
                if (t.U16(4, "") != 4 || t.U16(6, "") != 0) continue;
                if (posFormat == 1) {
                    const uint16_t sets = t.U16(8, "");
                    for (uint16_t k = 0; k < sets; ++k) {
                        const Range set = t.Sub(t.U16(10 + 2 * k, ""), "");
                        set.Need(2, static_cast<size_t>(set.U16(0, "")) * 4, "");
                    }
                } else if (posFormat == 2) {
                    CheckClassDef(t.Sub(t.U16(8, ""), ""));
                    CheckClassDef(t.Sub(t.U16(10, ""), ""));
                    // One value for each pair of classes: 10 by 20 classes need 400 bytes from
                    // byte 16. The size_t cast keeps two large counts from overflowing int.
                    t.Need(16, static_cast<size_t>(t.U16(12, "")) * t.U16(14, "") * 2, "");
                }
            }
        }
        return true;
    } catch (const Bad&) {
        return false;
    }
}

}  // namespace

FontCheck CheckTrueTypeFont(const uint8_t* data, size_t size) {
    FontCheck out;
    try {
        const Range file{data, size};
        const uint32_t version = file.U32(0, "file too short for a font");
        if (version != 0x00010000u && version != 0x74727565u /* 'true' */)
            throw Bad{"not a TrueType font (collections and CFF outlines are not supported)"};
        const uint16_t numTables = file.U16(4, "file too short for a font");
        file.Need(12, static_cast<size_t>(numTables) * 16, "table directory runs past the end of the file");
        const Range head = Table(file, numTables, "head", true), hhea = Table(file, numTables, "hhea", true);
        const Range hmtx = Table(file, numTables, "hmtx", true), maxp = Table(file, numTables, "maxp", true);
        const Range cmap = Table(file, numTables, "cmap", true), loca = Table(file, numTables, "loca", true);
        const Range glyf = Table(file, numTables, "glyf", true);
        // These lengths cover the later reads of the loca format at byte 50 of head and the long
        // metrics count at byte 34 of hhea.
        head.Need(0, 54, "head table too short");
        hhea.Need(0, 36, "hhea table too short");
        out.numGlyphs = maxp.U16(4, "maxp table too short");
        if (out.numGlyphs == 0) throw Bad{"the font has no glyphs"};
        const uint16_t longMetrics = hhea.U16(34, "");
        if (longMetrics == 0 || longMetrics > out.numGlyphs) throw Bad{"bad horizontal metrics count"};
        // Long metrics take 4 bytes and the remaining glyphs 2 each: 100 glyphs with 60 long ones
        // need 240 + 80 = 320. The test above keeps the subtraction from going below zero.
        hmtx.Need(0, 4u * longMetrics + 2u * (out.numGlyphs - longMetrics), "hmtx table too short");
        CheckCmap(cmap);
        CheckGlyphs(head, maxp, loca, glyf, out.numGlyphs);
        // Reached only when every required table has passed, so a face with a fault keeps both
        // flags false.
        out.kernOk = KernReadable(Table(file, numTables, "kern", false));
        out.gposOk = GposReadable(Table(file, numTables, "GPOS", false));
    } catch (const Bad& b) {
        out.fault = b.what.empty() ? "damaged table" : b.what;
    }
    return out;
}

}  // namespace apex
