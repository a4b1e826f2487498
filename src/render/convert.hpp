// Conversion: the text written back as UTF-8 or as VIQR instead of as troff input, each letter as
// its precomposed character or its VIQR spelling, and every other byte as the input meant it.
#pragma once

#include "render/glyph.hpp"
#include "render/run.hpp"
#include "stream/output.hpp"

namespace diaset {

// Starts the converted text afresh, nothing written before it open to what follows. The files
// of a run are one text: a mark at the start of one, which never joins a vowel at the end of the
// one before, is escaped so that the output read as one file does not join them either.
void start_converted_text(Run& run);

// Writes a byte that is no part of a letter in VIQR: with a backslash where a reader would take
// it into the letter or the d before it (a tone after a vowel, a modifier that fits a bare vowel,
// a d after a d), and a backslash itself as two. A d is held back, as a crossed d after it would
// take it for its own first d.
void put_viqr_byte(Run& run, int byte);

// Writes a letter of the table as its character in UTF-8, and as its VIQR spelling.
void put_utf8_letter(Run& run, int letter);
void put_viqr_letter(Run& run, int letter);

// Writes a letter whole, as the run's writer writes it.
inline void put_whole_letter(Run& run, int letter) { run.writer.whole_letter(run, letter); }

// Writes what the VIQR held back, at the end of the text.
void finish_converted_text(Run& run);

// Writes a byte of the text that is no letter: as it stands, but in VIQR escaped as it needs.
inline void put_plain_byte(Run& run, int byte) {
  if (run.writer.escapes_plain) return put_viqr_byte(run, byte);
  put_byte(run.out, byte);
}

} // namespace diaset
