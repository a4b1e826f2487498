// What -g writes before the text, and what the macro file holds: everything groff needs to set
// the letters written as glyph names.
#pragma once

#include <string>
#include <string_view>

namespace diaset {

// The prologue, made once.
std::string_view prologue();

// The line -g writes before each file's text, on a line of its own, so that groff's warnings
// name the file and its line.
std::string file_start(std::string_view name);

} // namespace diaset
