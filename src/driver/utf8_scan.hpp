// The scan loop for UTF-8 input: every ASCII byte is copied, troff's backslashes included, and a
// Vietnamese letter in any normalization form is written as its VIQR spelling would be; with
// glyph names, every other character as groff's name for it, so that the output is ASCII.
#pragma once

#include "render/run.hpp"

#include <cstddef>

namespace diaset {

// One turn, byte by byte: the byte taken, and what follows it that belongs to it.
void scan_utf8_byte(Run& run, int byte);

// Filters the open input to its end.
void scan_utf8_input(Run& run);

// Reads the rest of the character outside ASCII whose lead is taken, and writes it as a
// character that is no letter: with glyph names, by groff's name for it.
void write_other_character(Run& run, int lead);

// groff's name for a character outside ASCII, as glyph names write it (\[u201C], or an escape of
// its own), into `to`, which has room for CHARACTER_NAME_MOST bytes; returns its size.
inline constexpr std::size_t CHARACTER_NAME_MOST = 10;
std::size_t character_name(char32_t code, char* to);

} // namespace diaset
