// What -g writes before the text, and what the macro file holds: everything groff needs to set
// the letters written as glyph names.
#pragma once

#include <string_view>

namespace diaset {

// The prologue, made once.
std::string_view prologue();

} // namespace diaset
