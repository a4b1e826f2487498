// Warnings for likely mistakes: what was read, where, and how to write what was probably meant.
// They go to standard error and change no output byte and no exit status.
//
// They are read from the input's bytes alone, a block at a time as the filter is done with it,
// by an automaton of their own: so they are the same whichever path wrote the output and
// wherever the blocks end. A file's warnings are held until it ends and then given in line
// order, the warning of a mistaken mode first, since it changes what the others mean (a UTF-8
// file read as VIQR gets no advice on backslashes); at most WARNING_LIMIT of them, and then how
// many more there were.
#pragma once

#include "stream/input.hpp"

#include <cstddef>
#include <string>

namespace diaset {

inline constexpr unsigned WARNING_LIMIT = 100;

// Starts the warnings of the named file, read as UTF-8 or as VIQR, from its first line; with
// checks_utf8, the filter tells of bytes that are not UTF-8 (below). Returns a warning to give at
// once, of the word list, or nothing.
std::string start_warnings(const char* file, bool utf8, bool checks_utf8);

// Reads the block at hand, all taken, for warnings, before it is replaced by the next; nothing
// where the file's warnings were not started.
void block_ends(const Input& input);

// Warns of bytes that are not UTF-8, just read by the filter, which ends no further on; nothing
// where the file's warnings were not started with checks_utf8.
void warn_not_utf8(const Input& input, const unsigned char* bytes, std::size_t size);

// A line that passes as it stands (troff_line.hpp), from a byte of the block at hand up to the
// byte that ends it, its newline or the place after the file's end, given a piece at a time
// where it spans blocks: nothing in it is warned of.
void pass_over(const Input& input, const unsigned char* from, const unsigned char* last);

// Warns that the byte-order mark that starts the file was dropped.
void warn_byte_order_mark();

// Ends the file's warnings, and returns them, to be given after the output written so far.
std::string finish_warnings();

} // namespace diaset
