#include "render/twins.hpp"

namespace diaset {

// troff looks in a font's special fonts (.fspecial) for a glyph the font lacks before it turns
// to any fallback drawing, and sets the glyph there without changing the font in force. Only the
// PostScript and PDF devices have the twins, so elsewhere the test is false and nothing changes.
std::string twin_declarations() {
  std::string text = ".\\\" Letters a font lacks, from its designed twin where groff has one.\n";
  for (const Twin& twin : TWINS) {
    const std::string name = twin_name(twin);
    text += ".if F " + name + " .fspecial " + std::string(twin.font) + " " + name + "\n";
  }
  return text;
}

} // namespace diaset
