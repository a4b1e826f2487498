// Letters as groff's glyph names: "\[u1EC7]" for a vowel with its marks, with a fallback drawing
// for each, placed from the font's own metrics where troff finds the font lacks the glyph.
#pragma once

#include "letters/letters.hpp"
#include "stream/output.hpp"

namespace diaset {

// How a letter that takes marks is written.
enum class LetterForm : unsigned char {
  Drawn,     // the base letter with each mark drawn by motions around a zero-width glyph
  GlyphName, // groff's name for the precomposed character
  Utf8,      // not troff: the text as UTF-8, each letter its precomposed character
  Viqr,      // not troff: the text as VIQR, each letter its spelling, escaped where it must be
};

// Whether the form converts the text rather than write troff run.in.
inline bool converts(LetterForm form) { return form >= LetterForm::Utf8; }

inline void put_glyph_name(Output& out, int letter) {
  put_text(out, GLYPH_NAMES[static_cast<std::size_t>(letter)].data(), sizeof(GlyphName));
}

// The troff requests that define a fallback drawing for every letter.
std::string_view fallback_definitions();

} // namespace diaset
