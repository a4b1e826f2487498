/*
 * Maps each vowel byte and the modifier byte after it to the MODIFICATIONS row that combines them,
 * in a table built at compile time, and writes the modified vowel as troff text. modification()
 * says whether the byte modifies the vowel. modifier_step() then writes the vowel, adds that row's
 * marks under the run's letter shift, and returns the class a following tone sees.
 */
#include "render/modifier.hpp"

#include "stream/output.hpp"

#include <array>

namespace diaset {

namespace {

constexpr ByteIndex MODIFIER_INDEX = index_of(MODIFIERS);

// For each modifier and vowel byte, the row of MODIFICATIONS that combines them, or -1.
using Combinations = std::array<ByteIndex, MODIFIERS.size()>;

constexpr Combinations combinations() {
  Combinations rows{};
  // Every cell starts at -1, so a pair that no row lists finds no row.
  for (ByteIndex& row : rows) row.fill(-1);
  // For example, '+' and 'u' fill the cell of row 2.
  for (std::size_t r = 0; r < std::size(MODIFICATIONS); ++r) {
    const Modification& m = MODIFICATIONS[r];
    for (const char vowel : m.vowels)
      rows[static_cast<std::size_t>(MODIFIER_INDEX[static_cast<unsigned char>(m.modifier)])]
          [static_cast<unsigned char>(vowel)] = static_cast<signed char>(r);
  }
  return rows;
}

constexpr Combinations COMBINATIONS = combinations();

} // namespace

const Modification* modification(int vowel, int modifier) {
  const int m = member(MODIFIER_INDEX, modifier);
  // A byte that is no modifier returns null before the table is read.
  if (m < 0) return nullptr;
  const int row = COMBINATIONS[static_cast<std::size_t>(m)][static_cast<unsigned char>(vowel)];
  return row < 0 ? nullptr : &MODIFICATIONS[row];
}

VowelClass modifier_step(Run& run, int vowel, const Modification& modified) {
  // Small "aeo" with '^' are overstruck, as \o'a^', and take no placed marks; "AEO" are written
  // plain and take one placed '^'.
  if (modified.overstrike) {
    put_text(run.out, "\\o'", 3);
    put_byte(run.out, vowel);
    put_text(run.out, "^'", 2);
  } else {
    put_byte(run.out, vowel);
  }
  for (unsigned char i = 0; i < modified.mark_count; ++i)
    place_mark(run.out, run.letter_shift, modified.texts[i]);
  return modified.after;
}

} // namespace diaset
