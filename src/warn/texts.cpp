// What a warning quotes and says: the words around a place, read back from the block at hand and
// the bytes kept before it, as typed, as the filter reads them and as they are written literally.
#include "warn/file_warnings.hpp"

#include "letters/letters.hpp"
#include "syllable/syllable.hpp"
#include "utf8/utf8.hpp"

#include <cstdio>
#include <string>
#include <string_view>

namespace diaset::warnings {

namespace {

bool is_mark(int b) { return b > 0 && MARKS.find(static_cast<char>(b)) != std::string_view::npos; }

} // namespace

// The bytes from one place to another, kept or in the block at hand.
std::string bytes_from(const unsigned char* from, const unsigned char* end) {
  std::string text;
  for (const unsigned char* at = from; at < end; ++at) text += static_cast<char>(byte_at(at));
  return text;
}

// The bytes of the word that ends before a place: letters, and the marks after them.
std::string word_before(const unsigned char* end) {
  const unsigned char* from = end;
  while (end - from < 40) {
    const int b = byte_at(from - 1);
    const bool mark =
        is_mark(b) && (is_ascii_letter(byte_at(from - 2)) || is_mark(byte_at(from - 2)));
    if (!is_ascii_letter(b) && !mark) break;
    --from;
  }
  return bytes_from(from, end);
}

namespace {

// VIQR as the filter reads it: in UTF-8, and with each mark it takes, and each crossed d,
// written literally instead.
struct Spellings {
  std::string read, literal;
};

Spellings spellings(std::string_view viqr) {
  Spellings s;
  for (std::size_t i = 0; i < viqr.size();) {
    const char c = viqr[i];
    const char next = i + 1 < viqr.size() ? viqr[i + 1] : 0;
    if ((c == 'd' || c == 'D') && (next == 'd' || next == 'D')) {
      put_utf8(s.read, LETTERS[static_cast<std::size_t>(letter_of(c, '-', 0))].code);
      s.literal += std::string{c, '\\', next};
      i += 2;
      continue;
    }
    char modifier = 0, tone = 0;
    std::size_t used = 1;
    if (next != 0 && MODIFIERS.find(next) != std::string_view::npos && letter_of(c, next, 0) >= 0) {
      modifier = next;
      ++used;
    }
    const char after = i + used < viqr.size() ? viqr[i + used] : 0;
    if (after != 0 && TONES.find(after) != std::string_view::npos &&
        letter_of(c, modifier, after) >= 0) {
      tone = after;
      ++used;
    }
    s.literal += c;
    if (modifier == 0 && tone == 0) {
      s.read += c;
    } else {
      put_utf8(s.read, LETTERS[static_cast<std::size_t>(letter_of(c, modifier, tone))].code);
      for (const char m : {modifier, tone})
        if (m != 0) s.literal += std::string{'\\', m};
    }
    i += used;
  }
  return s;
}

} // namespace

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

namespace {

// A word, or the bytes before a place, as typed, as read and as it is written literally.
std::string read_as(const std::string& typed, const char* what) {
  const Spellings s = spellings(typed);
  return quoted(typed) + " reads as " + quoted(s.read) + ", " + what + "; write " +
         quoted(s.literal) + " if the marks are meant literally";
}

// The bytes of the line before a place, up to a number of them.
std::string line_before(const unsigned char* end, std::ptrdiff_t most) {
  const unsigned char* from = end;
  while (end - from < most && byte_at(from - 1) >= 0 && byte_at(from - 1) != '\n') --from;
  return bytes_from(from, end);
}

// The bytes of an escape up to a place in its name, from its backslashes on.
std::string escape_before(const unsigned char* end) {
  const std::string line = line_before(end, 24);
  const std::size_t backslash = line.find_last_of('\\');
  if (backslash == std::string::npos) return line;
  return line.substr(line.find_last_not_of('\\', backslash) + 1);
}

std::string needless_backslash_text(int byte) {
  char text[200];
  if (byte >= 0x20 && byte < 0x7F)
    std::snprintf(text, sizeof text,
                  "\"\\%c\" is written \"%c\": the backslash protects nothing; write a troff "
                  "escape with a doubled backslash, \"\\\\%c\"",
                  byte, byte, byte);
  else
    std::snprintf(text, sizeof text,
                  "a backslash before byte %d protects nothing; write a troff escape with a "
                  "doubled backslash",
                  byte);
  return text;
}

} // namespace

// Whether the bytes that end at a place are a Vietnamese letter in UTF-8, or one of its marks.
bool utf8_letter(const unsigned char* last) {
  const int lead = byte_at(last - 1), second = *last;
  if (combining_mark(lead, second) != 0) return true;
  if (LETTER_LEADS.two.holds(lead))
    return letter_of_code(static_cast<char32_t>((lead & 0x1F) << 6 | (second & 0x3F))) >= 0;
  const int first = byte_at(last - 2);
  return LETTER_LEADS.three.holds(first) &&
         letter_of_code(static_cast<char32_t>((first & 0x0F) << 12 | (lead & 0x3F) << 6 |
                                              (second & 0x3F))) >= 0;
}

// The warning of a Vietnamese letter in UTF-8 read as VIQR, whose last byte is at a place: the
// letter, or a combining mark with the vowel before it, and its VIQR spelling. It may be a stray
// character in VIQR, or the first of a file in UTF-8.
std::string utf8_letter_text(const unsigned char* last) {
  std::string typed, viqr;
  if (const char mark = combining_mark(byte_at(last - 1), *last); mark != 0) {
    const int base = byte_at(last - 2);
    if (base > 0 && VOWELS.find(static_cast<char>(base)) != std::string_view::npos)
      typed = viqr = std::string(1, static_cast<char>(base));
    typed += bytes_from(last - 1, last + 1);
    viqr += mark;
  } else {
    const int lead = byte_at(last - 1);
    typed = bytes_from(LETTER_LEADS.two.holds(lead) ? last - 1 : last - 2, last + 1);
    const Character c =
        first_character(reinterpret_cast<const unsigned char*>(typed.data()), typed.size());
    viqr = viqr_spelling(LETTERS[static_cast<std::size_t>(letter_of_code(c.code))]);
  }
  return quoted(typed) + " reads as UTF-8, not VIQR; write " + quoted(viqr) +
         " in VIQR, or read UTF-8 input with diaset -u";
}

namespace {

// What a tone that doubles as punctuation is, as punctuation.
const char* punctuation_name(char tone) {
  switch (tone) {
  case '.': return "full stop";
  case '?': return "question mark";
  default: return "apostrophe";
  }
}

} // namespace

// The word with its last mark written literally: a full stop, a question mark or an apostrophe
// meant as punctuation.
std::string stop_text(const std::string& typed, const char* what) {
  const char stop = typed.back();
  return quoted(typed) + " reads as " + quoted(spellings(typed).read) + ", " + what + "; write " +
         quoted(typed.substr(0, typed.size() - 1) + '\\' + stop) + " if the " +
         punctuation_name(stop) + " is meant literally";
}

namespace {

// A tone typed after a syllable's final consonant, and the spelling that puts it on the vowel
// before: every rhyme with a final has its tone on its last vowel.
std::string final_tone_text(const std::string& typed) {
  std::string moved = typed.substr(0, typed.size() - 1);
  std::size_t vowel = moved.find_last_of(VOWELS);
  while (vowel + 1 < moved.size() && MODIFIERS.find(moved[vowel + 1]) != std::string::npos) ++vowel;
  moved.insert(vowel + 1, 1, typed.back());
  return quoted(typed) + " reads as " + quoted(spellings(typed).read) +
         ", a tone after the final consonant; write " + quoted(moved) + " to set it on the vowel";
}

} // namespace

// A warning's text, for an event at a byte of the block at hand.
std::string warning_text(Event event, const unsigned char* at) {
  switch (event) {
  case NoWord: return read_as(word_before(at), "which is no Vietnamese word");
  case StopTaken: return stop_text(word_before(at), "which is no Vietnamese word");
  case FinalTone: return final_tone_text(word_before(at));
  case SecondTone: return stop_text(word_before(at), "a second tone mark in one word");
  case AfterNumber: return read_as(line_before(at + 1, 12), "a mark on a number's unit");
  case InRequestName: return read_as(line_before(at + 1, 12), "a crossed d in a request's name");
  case InEscapeName:
    return read_as(escape_before(at + 1), "a mark or a crossed d in a troff escape's name");
  default: return needless_backslash_text(*at);
  }
}

// Whether a word that no syllables make, ending before a place, is a piece of a transliteration
// joined by a hyphen to the word before or after it.
bool loan_piece(const unsigned char* end) {
  const std::string word = word_before(end);
  const unsigned char* const start = end - word.size();
  const int before = byte_at(start - 1);
  const bool joined = byte_at(end) == '-' ||
                      (before == '-' && is_ascii_letter(byte_at(start - 2))) ||
                      (before == '-' && is_mark(byte_at(start - 2)));
  if (!joined) return false;
  std::size_t state = 1;
  for (const char c : word) {
    const std::int8_t symbol = WORD_SYMBOL[static_cast<unsigned char>(c)];
    if (symbol >= 0)
      state = LOAN_AUTOMATON.next[state * WORD_SYMBOLS + static_cast<std::size_t>(symbol)];
  }
  return (LOAN_AUTOMATON.ends[state] & Loan) != 0;
}

} // namespace diaset::warnings
