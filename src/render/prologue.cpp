#include "render/prologue.hpp"

#include "render/glyph.hpp"

#include <string>

namespace diaset {

namespace {

std::string make_prologue() { return std::string(fallback_definitions()); }

} // namespace

std::string_view prologue() {
  static const std::string text = make_prologue();
  return text;
}

} // namespace diaset
