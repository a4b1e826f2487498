// Letters as groff's glyph names: "\[u1EC7]" for a vowel with its marks, with a fallback drawing
// for each, placed from the font's own metrics where troff finds the font lacks the glyph.
#pragma once

#include "letters/letters.hpp"
#include "stream/output.hpp"

namespace diaset {

inline void put_glyph_name(Output& out, int letter) {
  put_text(out, GLYPH_NAMES[static_cast<std::size_t>(letter)].data(), sizeof(GlyphName));
}

// The troff requests that define a fallback drawing for every letter.
std::string_view fallback_definitions();

} // namespace diaset
