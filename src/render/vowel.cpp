/*
 * Reads the marks that belong to a vowel and hands the letter to the run's writer. The drawing
 * writer puts the base letter first, then places each mark by run.letter_shift. draw_letter and
 * draw_crossed_d set that shift before any mark is placed, and place_tone may lower it.
 */
#include "render/vowel.hpp"

#include "render/convert.hpp"
#include "render/glyph.hpp"
#include "render/modifier.hpp"
#include "render/place.hpp"
#include "stream/input.hpp"
#include "stream/output.hpp"

namespace diaset {

namespace {

Shift shift_of(int vowel) {
  if (vowel == 'I') return CapitalIShift;
  return vowel >= 'A' && vowel <= 'Z' ? CapitalShift : NoShift;
}

} // namespace

void vowel_path(Run& run, int vowel) {
  const int next = peek_byte(run.in);
  // End of input (-1) or a byte that is no mark leaves the vowel bare.
  if (member(MARK_INDEX, next) < 0) return put_plain_byte(run, vowel);
  int modifier = 0;
  if (member(TONE_INDEX, next) < 0) {
    // A modifier that does not fit the vowel is left to the scan loop, which copies it.
    if (modification(vowel, next) == nullptr) return put_plain_byte(run, vowel);
    modifier = take_byte(run.in);
  }
  // A tone may follow the modifier or stand alone; a second modifier is never taken here.
  const int tone = member(TONE_INDEX, peek_byte(run.in)) >= 0 ? take_byte(run.in) : 0;
  write_letter(run, vowel, modifier, tone);
}

void draw_letter(Run& run, int vowel, int modifier, int tone) {
  run.letter_shift = shift_of(vowel);
  VowelClass vowel_class = vowel == 'i' || vowel == 'I' ? PlainI : Plain;
  if (modifier != 0) {
    // modifier_step writes the modified vowel and returns its class, which chooses where the tone
    // goes.
    vowel_class = modifier_step(run, vowel, *modification(vowel, modifier));
  } else {
    put_byte(run.out, vowel);
  }
  if (tone != 0) place_tone(run, vowel_class, tone);
}

void draw_crossed_d(Run& run, int d) {
  run.letter_shift = NoShift;
  put_byte(run.out, d);
  // Index 0 places the bar for "d", index 1 for "D".
  place_mark(run.out, run.letter_shift, BAR_MARKS[d == 'd' ? 0 : 1]);
}

void place_tone(Run& run, VowelClass vowel_class, int tone_byte) {
  const int tone = member(TONE_INDEX, tone_byte);
  // The dot below hangs under the letter, whatever its height.
  if (tone == DotBelow) run.letter_shift = UNRAISED[run.letter_shift];
  place_mark(run.out, run.letter_shift, TONE_MARKS[static_cast<std::size_t>(tone)][vowel_class]);
}

} // namespace diaset
