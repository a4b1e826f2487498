#include "render/convert.hpp"

#include "letters/letters.hpp"
#include "render/modifier.hpp"
#include "render/vowel.hpp"
#include "utf8/utf8.hpp"

#include <string>

namespace diaset {

namespace {

// A letter's text in a conversion form: at most three bytes.
struct ShortText {
  char bytes[3];
  unsigned char size;
};

struct ConvertedLetters {
  ShortText utf8[LETTER_COUNT];
  ShortText viqr[LETTER_COUNT];
};

ShortText short_text(const std::string& text) {
  ShortText t{};
  t.size = static_cast<unsigned char>(text.copy(t.bytes, sizeof t.bytes));
  return t;
}

// Made once, on the first use, from the letter table's own codes and spellings.
const ConvertedLetters& converted_letters() {
  static const ConvertedLetters letters = [] {
    ConvertedLetters made{};
    for (std::size_t i = 0; i < LETTER_COUNT; ++i) {
      std::string code;
      put_utf8(code, LETTERS[i].code);
      made.utf8[i] = short_text(code);
      made.viqr[i] = short_text(viqr_spelling(LETTERS[i]));
    }
    return made;
  }();
  return letters;
}

void put_short_text(Run& run, const ShortText& text) { put_text(run.out, text.bytes, text.size); }

constexpr ByteIndex VOWEL_INDEX = index_of(VOWELS);

bool is_d(int byte) { return byte == 'd' || byte == 'D'; }

// Whether a reader would take the byte into the open vowel's letter, as the vowel path does.
bool vowel_takes(Run& run, int byte) {
  if (run.open_turn.vowel == 0 || member(MARK_INDEX, byte) < 0) return false;
  if (member(TONE_INDEX, byte) >= 0) return true;
  return run.open_turn.modifier == 0 && modification(run.open_turn.vowel, byte) != nullptr;
}

// Writes the held d, with a backslash where a crossed d follows, which would take it.
void release_d(Run& run, bool before_crossed_d) {
  if (run.open_turn.d == 0) return;
  if (before_crossed_d) put_byte(run.out, '\\');
  put_byte(run.out, run.open_turn.d);
}

} // namespace

void start_converted_text(Run& run) { run.open_turn = {}; }

void put_viqr_byte(Run& run, int byte) {
  const bool escaped =
      byte == '\\' || (run.open_turn.d != 0 && is_d(byte)) || vowel_takes(run, byte);
  release_d(run, false);
  run.open_turn = {};
  if (escaped) {
    put_byte(run.out, '\\');
    return put_byte(run.out, byte);
  }
  if (is_d(byte)) {
    run.open_turn.d = byte;
    return;
  }
  if (member(VOWEL_INDEX, byte) >= 0) run.open_turn.vowel = byte;
  put_byte(run.out, byte);
}

void put_utf8_letter(Run& run, int letter) {
  put_short_text(run, converted_letters().utf8[static_cast<std::size_t>(letter)]);
}

void put_viqr_letter(Run& run, int letter) {
  const auto i = static_cast<std::size_t>(letter);
  const Letter& l = LETTERS[i];
  release_d(run, l.modifier == '-');
  run.open_turn = {};
  put_short_text(run, converted_letters().viqr[i]);
  // A modifier with no tone yet takes one.
  if (l.modifier != '-' && l.tone == 0) run.open_turn = {l.base, l.modifier, 0};
}

void finish_converted_text(Run& run) {
  release_d(run, false);
  run.open_turn = {};
}

} // namespace diaset
