// A run of the filter: what it was asked to do, its input and output, and what the writing of
// letters keeps from one to the next. The command makes one and hands it, by reference, to all
// that reads or writes; a test or the fuzzer makes its own.
#pragma once

#include "render/place.hpp"
#include "stream/input.hpp"
#include "stream/output.hpp"

namespace diaset {

// How the input is read: VIQR, or UTF-8 in which only Vietnamese letters are changed.
enum class InputForm : unsigned char { Viqr, Utf8 };

// How a letter that takes marks is written.
enum class LetterForm : unsigned char {
  Drawn,     // the base letter with each mark drawn by motions around a zero-width glyph
  GlyphName, // groff's name for the precomposed character
  Utf8,      // not troff: the text as UTF-8, each letter its precomposed character
  Viqr,      // not troff: the text as VIQR, each letter its spelling, escaped where it must be
};

// What the command line asks for.
struct Options {
  InputForm input_form = InputForm::Viqr;
  LetterForm letter_form = LetterForm::Drawn;
  bool warnings = false;                // whether warnings are given
  BlockWriter warning_writer = nullptr; // where they go, a file's at once; none: not looked for
};

// The turn the VIQR written so far leaves open, which a reader would go on with if the next byte
// let it: a vowel, bare or with a modifier and no tone yet; or a d, held back.
struct OpenTurn {
  int vowel;
  int modifier;
  int d;
};

struct Run;

// How a run writes what it reads, one for each pair of forms, chosen once when the run is made
// (run.cpp): the letters by the writer of its letter form, and what its forms change elsewhere.
struct Writer {
  // A vowel with a modifier, a tone, or both (each 0 for none), read as a letter.
  void (*letter)(Run& run, int vowel, int modifier, int tone);
  // The crossed d, "d" or "D".
  void (*crossed_d)(Run& run, int d);
  // A letter of the table, written whole.
  void (*whole_letter)(Run& run, int letter);
  bool reads_utf8; // the input is UTF-8, of which only the letters are changed
  // The output is ASCII: every other character is written by groff's name, as preconv writes
  // it, so that groff needs no -k.
  bool names_characters;
  bool converts;      // the output is text, not troff: each byte takes the byte-by-byte path
  bool escapes_plain; // the output is VIQR, in which a plain byte may need a backslash
};

struct Run {
  explicit Run(const Options& asked);
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  const Options options;
  // A copy, kept in the run itself, as the byte-by-byte path asks it of every byte.
  const Writer writer;
  Input in;
  Output out;
  // The shift of the letter being drawn; the scan loop resets it for every byte.
  Shift letter_shift = NoShift;
  // Where conversion to VIQR stands.
  OpenTurn open_turn{};
};

} // namespace diaset
