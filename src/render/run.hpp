// A run of the filter: what it was asked to do, its input and output, and what the writing of
// letters keeps from one to the next. The command makes one and hands it, by reference, to all
// that reads or writes; a test or the fuzzer makes its own.
#pragma once

#include "render/glyph.hpp"
#include "render/place.hpp"
#include "stream/input.hpp"
#include "stream/output.hpp"

namespace diaset {

// How the input is read: VIQR, or UTF-8 in which only Vietnamese letters are changed.
enum class InputForm : unsigned char { Viqr, Utf8 };

// What the command line asks for.
struct Options {
  InputForm input_form = InputForm::Viqr;
  LetterForm letter_form = LetterForm::Drawn;
  bool warnings = false;                // whether warnings are given
  BlockWriter warning_writer = nullptr; // where they go, a file's at once
};

// The turn the VIQR written so far leaves open, which a reader would go on with if the next byte
// let it: a vowel, bare or with a modifier and no tone yet; or a d, held back.
struct OpenTurn {
  int vowel;
  int modifier;
  int d;
};

struct Run {
  explicit Run(const Options& asked) : options(asked) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  const Options options;
  Input in;
  Output out;
  // The shift of the letter being drawn; the scan loop resets it for every byte.
  Shift letter_shift = NoShift;
  // Where conversion to VIQR stands.
  OpenTurn open_turn{};
};

} // namespace diaset
