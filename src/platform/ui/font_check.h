#pragma once
// stb_truetype trusts every offset in a font file. Before a face is handed over, everything it
// will read (table directory, cmap, loca/glyf, metrics, kern, GPOS pair kerning) is checked
// against the file's length.
#include <cstddef>
#include <cstdint>
#include <string>

namespace apex {

struct FontCheck {
    std::string fault;    // empty when the face is safe to use
    bool kernOk = false;  // the kern table may be read
    bool gposOk = false;  // the GPOS pair kerning may be read
    int numGlyphs = 0;
};

FontCheck CheckTrueTypeFont(const uint8_t* data, size_t size);

}  // namespace apex
