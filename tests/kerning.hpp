// The kerning of the Vietnamese letters after the letters designers kern most, measured as troff
// sets it and as the page shows it.
#pragma once

#include "run.hpp"

#include <cstddef>
#include <string>
#include <vector>

// A letter that designers kern with the letters after it, and a Vietnamese letter after it.
struct LetterPair {
  char first;         // one of FIRST_LETTERS
  std::size_t letter; // the Vietnamese letter's index in diaset::LETTERS
  long kern;          // troff's \w'LX'-\w'L'-\w'X', in thousandths of an em
  long bare;          // the same with the letter's bare letter (d for đ)
};

inline constexpr char FIRST_LETTERS[] = "VTYWPFKALr";

// How troff kerns every Vietnamese letter after each of FIRST_LETTERS in FONT. PROLOGUE is a
// command whose output troff reads first (diaset --macros, or true), TROFF the troff command
// that reads the rest from its standard input ("troff -Tps -z -F fonts").
std::vector<LetterPair> letter_pairs(const Scratch& s, const std::string& prologue,
                                     const std::string& troff, const std::string& font);

// The pairs whose bare pair kerns by 0.02 em or more, and of them those that kern by less than
// two fifths of it, as "Vệ -12/-85".
struct Shortfall {
  std::size_t counted = 0;
  std::vector<std::string> loose;
};
Shortfall kerned_less_than_bare(const std::vector<LetterPair>& pairs);

// The kerned pairs whose letter's marks touch the letter before them, set at 24 points by
// GROFF (a groff command writing PostScript, reading its standard input after PROLOGUE's output)
// and rendered at 300 dpi by ghostscript: the ink the letter has beyond its bare letter's comes
// within a pixel of the first letter's.
std::vector<std::string> touching_pairs(const Scratch& s, const std::vector<LetterPair>& pairs,
                                        const std::string& prologue, const std::string& groff,
                                        const std::string& font);
