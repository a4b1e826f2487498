#include "render/run.hpp"

#include "letters/letters.hpp"
#include "render/convert.hpp"
#include "render/glyph.hpp"
#include "render/vowel.hpp"

namespace diaset {

namespace {

// A writer's letters, written whole as its whole_letter writes a letter of the table.
template <void (*WHOLE)(Run&, int)> void whole_letter(Run& run, int vowel, int modifier, int tone) {
  WHOLE(run, letter_of(vowel, modifier, tone));
}

template <void (*WHOLE)(Run&, int)> void whole_crossed_d(Run& run, int d) {
  WHOLE(run, letter_of(d, '-', 0));
}

// A letter of the table drawn, as the input would have spelled it.
void draw_whole_letter(Run& run, int letter) {
  const Letter& l = LETTERS[static_cast<std::size_t>(letter)];
  if (l.modifier == '-') return draw_crossed_d(run, l.base);
  draw_letter(run, l.base, l.modifier, l.tone);
}

void put_glyph_letter(Run& run, int letter) { put_glyph_name(run.out, letter); }

// A writer of a letter form, reading either input form.
template <void (*WHOLE)(Run&, int)>
constexpr Writer whole_writer(bool utf8, bool names, bool converts, bool escapes) {
  return {whole_letter<WHOLE>, whole_crossed_d<WHOLE>, WHOLE, utf8, names, converts, escapes};
}

// By the input form, then the letter form.
constexpr Writer WRITERS[2][4] = {
    {{draw_letter, draw_crossed_d, draw_whole_letter, false, false, false, false},
     whole_writer<put_glyph_letter>(false, true, false, false),
     whole_writer<put_utf8_letter>(false, false, true, false),
     whole_writer<put_viqr_letter>(false, false, true, true)},
    {{draw_letter, draw_crossed_d, draw_whole_letter, true, false, false, false},
     whole_writer<put_glyph_letter>(true, true, false, false),
     whole_writer<put_utf8_letter>(true, false, true, false),
     whole_writer<put_viqr_letter>(true, false, true, true)},
};

} // namespace

Run::Run(const Options& asked)
    : options(asked), writer(WRITERS[static_cast<std::size_t>(asked.input_form)]
                                    [static_cast<std::size_t>(asked.letter_form)]) {}

} // namespace diaset
