#include "render/prologue.hpp"

#include "render/glyph.hpp"
#include "render/twins.hpp"

#include <string>

namespace diaset {

namespace {

std::string make_prologue() { return std::string(fallback_definitions()) + twin_declarations(); }

} // namespace

std::string_view prologue() {
  static const std::string text = make_prologue();
  return text;
}

} // namespace diaset
