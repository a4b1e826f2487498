// The word list that says which syllables Vietnamese words use: Debian's hunspell-vi, read at
// run time from where it is installed, once, when a run first gives warnings. Its syllables are
// kept folded for case and for where the tone stands (hoá and hóa are one), as numbers.
#pragma once

#include "letters/letters.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace diaset {

// The files the run filters, by the names it was given ("-" for standard input): the list is
// never read from one of them. The names must outlive the run.
void word_list_inputs(std::span<char* const> names);

// Reads the list, once: the file diaset was built to read (DIASET_WORD_LIST), or the one that
// DIASET_WORDS in the environment names, or, if that is empty, none; a list named in the
// environment, or one installed, that cannot be read is told of in the returned text, with why
// (empty otherwise): only a regular file of at most a few MiB is read, and none of the files
// filtered. Without a list, every syllable counts as used.
std::string load_word_list();

// The runs of bytes before a stop that the warnings found the list to have, or to be no syllable
// of it, each at its hash, for the common words of a text to be known again from their bytes
// alone: kept with the list, which is read once a run, so that they hold for the whole run.
inline constexpr std::size_t KNOWN_BITS = 12;
using KnownRuns = std::array<std::uint64_t, std::size_t{1} << KNOWN_BITS>;
KnownRuns& word_list_known_runs();

// Whether a word list was read.
bool have_word_list();

// The file it was read from.
const char* word_list_name();

// Whether the list has a syllable, given in VIQR as the filter reads it: "ddi.", "Ho.".
bool word_list_has(std::string_view viqr);

// A syllable's number, as the list keeps it: five bits for each small letter or modifier, the
// last lowest, and the tone above them. Each byte's code in it: a letter of either case or a
// modifier from 1, a tone from 32 (its place in TONES, plus one, times 32); 0 for any other.
constexpr std::array<std::uint8_t, 256> syllable_codes() {
  std::array<std::uint8_t, 256> codes{};
  constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz^+(";
  for (std::size_t i = 0; i < letters.size(); ++i) {
    codes[static_cast<unsigned char>(letters[i])] = static_cast<std::uint8_t>(i + 1);
    if (letters[i] >= 'a')
      codes[static_cast<unsigned char>(letters[i] - 0x20)] = static_cast<std::uint8_t>(i + 1);
  }
  for (std::size_t t = 0; t < TONES.size(); ++t)
    codes[static_cast<unsigned char>(TONES[t])] = static_cast<std::uint8_t>((t + 1) * 32);
  return codes;
}
inline constexpr std::array<std::uint8_t, 256> SYLLABLE_CODES = syllable_codes();

// The most letters and modifiers a syllable of the list has.
inline constexpr unsigned SYLLABLE_MOST = 12;

// Whether the list has the syllable of `count` letters and modifiers whose codes are `letters`,
// five bits each, the last lowest, and whose tone has the code `tone` (32 to 160): as
// word_list_has, for a syllable read a byte at a time.
bool word_list_has(std::uint64_t letters, unsigned count, unsigned tone);

} // namespace diaset
