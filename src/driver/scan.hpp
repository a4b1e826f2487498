// The scan loop: every input byte, sent down the one path that handles it.
#pragma once

#include "render/place.hpp"
#include "render/run.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace diaset {

// Whether the filter checks that the input is UTF-8, and warns of bytes that are not: with -u -g,
// which writes ASCII, and so writes them as the replacement character.
bool checks_utf8(Run& run);

// Drops a byte-order mark that starts the file, with glyph names, whose output groff reads
// without -k: groff would set it as text, and the first line after it, a request, as text too.
// Where it is out of place, in VIQR, with a warning.
void drop_byte_order_mark(Run& run, bool warn);

// One turn of the scan loop, byte by byte: the byte taken, and what follows it that belongs to
// it.
void scan_byte(Run& run, int byte);

// Takes turns to the input's end, each on the byte-by-byte path from its first byte (TURN, which
// the loop calls directly), or where one is given and the line at hand is not one that may name a
// file, on the fast path as far as it goes (to near its block's end, or to such a line, at its
// start or in its first bytes). A line that names a file passes as it stands.
template <void (*TURN)(Run& run, int byte)> void scan_turns(Run& run, void (*fast)(Run& run));

// Filters the open input to its end, in the run's forms.
void scan_input(Run& run);

// Starts the warnings of the named file, giving at once those given before any of its text.
void start_file_warnings(Run& run, const char* name);
// Gives the file's warnings, after the output written so far.
void finish_file_warnings(Run& run);

// Filters bytes held in memory, read in blocks of the given size, in a run of its own made with
// the options given, and returns the troff text; warnings, if on, name the input "-".
std::string render_bytes(const Options& options, std::string_view bytes,
                         std::size_t block = SIZE_MAX);

} // namespace diaset
