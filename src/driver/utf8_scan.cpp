#include "driver/utf8_scan.hpp"

#include "driver/replay.hpp"
#include "driver/scan.hpp"
#include "kernel/kernel.hpp"
#include "render/convert.hpp"
#include "render/glyph.hpp"
#include "render/vowel.hpp"
#include "stream/input.hpp"
#include "stream/output.hpp"
#include "utf8/utf8.hpp"
#include "warn/warn.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace diaset {

// The letters' lead bytes, as the letter table gives them (utf8/utf8.hpp): the runs of the
// leads of two-byte letters and of the marks, the lead of three-byte letters and the last of
// their second bytes, which the first differs from in the low bit alone.
constexpr int TWO_BYTE_LEAD = LETTER_LEADS.two.first;
constexpr int TWO_BYTE_LEAD_LAST = LETTER_LEADS.two.last;
constexpr int THREE_BYTE_LEAD = LETTER_LEADS.three.first;
constexpr int THREE_BYTE_SECOND_LAST = LETTER_LEADS.three_second.last;
constexpr int MARK_LEAD = LETTER_LEADS.mark.first;
constexpr int MARK_LEAD_LAST = LETTER_LEADS.mark.last;

namespace {

// What stands for bytes that are not UTF-8: a character that is none, for the code.
constexpr char32_t NOT_UTF8 = 0xFFFFFFFF;
constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// The characters groff's preconv writes as escapes of their own, which groff 1.22.4 to 1.24.1
// read alike; preconv 1.22.4 writes the no-break space as \[u00A0] instead, a glyph that never
// stretches, where the later ones write the unbreakable space that stretches as spaces do.
struct OwnName {
  char32_t code;
  std::string_view name;
};

constexpr OwnName OWN_NAMES[] = {{0x00A0, "\\~"}, {0x00AD, "\\%"}};

// Writes groff's name for a character outside ASCII.
void put_name(Run& run, char32_t code) {
  char name[CHARACTER_NAME_MOST];
  put_text(run.out, name, character_name(code, name));
}

// What is written for each letter, made once for the letter form in force by the same code that
// writes the letter typed in VIQR, so that the two cannot differ.
struct LetterText {
  unsigned char size;
  char bytes[159];
};

// What each key of the fast path reads as, as the byte-by-byte path writes it: its letter's text
// where it is short, or else the letter; for a key that is no letter, its character by name where
// the output is ASCII, or else its lead as it stands, for the rest to be copied.
struct KeyedLetter {
  char text[8];
  std::uint8_t size;
  std::uint8_t advance;
  std::int16_t letter; // -1 for none
};

// The fast path maps, a window at a time, where letters may start (below).
constexpr std::size_t WINDOW = 4096;

// The tables made for the letter form in force, and the window's map, in one object.
struct Utf8Tables {
  // The map first: so placed, the walk takes fewer instructions (as measured with GCC 12).
  LetterChunk letter_chunks[WINDOW / CHUNK];
  LetterText letter_texts[LETTER_COUNT];
  KeyedLetter keyed_letters[384];
  // Whether every letter's text fits its record; where one does not, each letter is written
  // afresh, and the fast path is not taken.
  bool letter_texts_fit;
  // Whether every key's text is short enough for its record.
  bool short_letters;
};
// Made again only where the letter form changes; the names below reach its parts.
Utf8Tables tables;
auto& letter_texts = tables.letter_texts;
auto& keyed_letters = tables.keyed_letters;
auto& letter_chunks = tables.letter_chunks;
bool& letter_texts_fit = tables.letter_texts_fit;
bool& short_letters = tables.short_letters;

void write_letter_afresh(Run& run, const Letter& l) {
  if (l.modifier == '-')
    write_crossed_d(run, l.base);
  else
    write_letter(run, l.base, l.modifier, l.tone);
}

void prepare_letter_texts(Run& run) {
  AsideOutput aside(run.out);
  letter_texts_fit = true;
  for (std::size_t i = 0; i < LETTER_COUNT; ++i) {
    write_letter_afresh(run, LETTERS[i]);
    const std::string text = aside.take();
    LetterText& record = letter_texts[i];
    letter_texts_fit = letter_texts_fit && text.size() <= sizeof record.bytes;
    record.size = static_cast<unsigned char>(std::min(text.size(), sizeof record.bytes));
    std::memcpy(record.bytes, text.data(), record.size);
  }
}

void put_letter(Run& run, int letter) {
  // A conversion form writes each letter as it comes: in VIQR, what it writes depends on the
  // text before.
  if (run.writer.converts) return put_whole_letter(run, letter);
  const auto i = static_cast<std::size_t>(letter);
  if (!letter_texts_fit) return write_letter_afresh(run, LETTERS[i]);
  put_text(run.out, letter_texts[i].bytes, letter_texts[i].size);
}

// The bytes read for one letter, to be written back if they make no letter: a base of at most
// three bytes and two marks of two, a third mark spoiling any letter; or one other character.
struct LetterBytes {
  unsigned char bytes[8];
  int size;
};

void keep(LetterBytes& r, int byte) { r.bytes[r.size++] = static_cast<unsigned char>(byte); }

// Writes characters read whole, that make no letter: as they came, or in ASCII, by name.
void put_as_read(Run& run, const LetterBytes& r) {
  if (run.writer.escapes_plain) {
    for (int i = 0; i < r.size; ++i) put_viqr_byte(run, r.bytes[i]);
    return;
  }
  if (!run.writer.names_characters)
    return put_text(run.out, reinterpret_cast<const char*>(r.bytes),
                    static_cast<std::size_t>(r.size));
  for (int at = 0; at < r.size;) {
    const int length = r.bytes[at] < 0x80 ? 1 : LEAD_RULES[r.bytes[at]].length;
    if (length == 1)
      put_byte(run.out, r.bytes[at]);
    else
      put_name(run, code_of(r.bytes + at, length));
    at += length;
  }
}

// Reads the rest of the character whose lead is read, and returns its code; or where the bytes
// are not UTF-8, NOT_UTF8, having read the longest start of a character there is, at least the
// lead, and no byte after it.
char32_t read_character(Run& run, LetterBytes& r) {
  const LeadRule rule = LEAD_RULES[r.bytes[0]];
  for (int i = 1; i < rule.length; ++i) {
    const int next = peek_byte(run.in);
    if (!may_follow(rule, i, next)) return NOT_UTF8;
    keep(r, take_byte(run.in));
  }
  return rule.length == 0 ? NOT_UTF8 : code_of(r.bytes, r.size);
}

// A character that is no letter: as it came or by name; bytes that are not UTF-8 as the
// replacement character, with a warning. In VIQR, which is ASCII, such bytes are most likely of a
// single-byte encoding such as Latin-1, which groff reads its input as: they are left as they
// came, and groff prints them so.
void put_other(Run& run, const LetterBytes& r, char32_t code) {
  if (!run.writer.names_characters) return put_as_read(run, r);
  if (code != NOT_UTF8) return put_name(run, code);
  if (!run.writer.reads_utf8)
    return put_text(run.out, reinterpret_cast<const char*>(r.bytes),
                    static_cast<std::size_t>(r.size));
  put_name(run, REPLACEMENT_CHARACTER);
  warn_not_utf8(run.in, r.bytes, static_cast<std::size_t>(r.size));
}

} // namespace

// \[u201C], in four hex digits or more.
std::size_t character_name(char32_t code, char* to) {
  for (const OwnName& own : OWN_NAMES)
    if (own.code == code) {
      std::memcpy(to, own.name.data(), own.name.size());
      return own.name.size();
    }
  if (code <= 0xFFFF) {
    const GlyphName name = glyph_name(code);
    std::memcpy(to, name.data(), name.size());
    return name.size();
  }
  std::size_t size = 0;
  for (const char c : {'\\', '[', 'u'}) to[size++] = c;
  for (int digit = code > 0xFFFFF ? 5 : 4; digit >= 0; --digit)
    to[size++] = "0123456789ABCDEF"[code >> (4 * digit) & 0xF];
  to[size++] = ']';
  return size;
}

void write_other_character(Run& run, int lead) {
  LetterBytes r{{}, 0};
  keep(r, lead);
  put_other(run, r, read_character(run, r));
}

namespace {

// Reads the run of combining marks after a base whose vowel carries a modifier and a tone
// already (each 0 for none), and writes the letter they make, or all of it as it came.
void letter_with_marks(Run& run, LetterBytes& r, int vowel, int modifier, int tone) {
  for (;;) {
    const int lead = peek_byte(run.in);
    if (lead != MARK_LEAD && lead != MARK_LEAD_LAST) break;
    take_byte(run.in);
    const char mark = combining_mark(lead, peek_byte(run.in));
    if (mark == 0) {
      // A character that is not one of the marks ends the run; it goes after the letter.
      if (modifier == 0 && tone == 0)
        put_as_read(run, r);
      else
        write_letter(run, vowel, modifier, tone);
      return write_other_character(run, lead);
    }
    keep(r, lead);
    keep(r, take_byte(run.in));
    const bool is_tone = member(TONE_INDEX, mark) >= 0;
    if (is_tone ? tone != 0 : modifier != 0 || letter_of(vowel, mark, 0) < 0) {
      // No letter: what was read goes out as it came, and the rest of the run after it is
      // copied by the scan loop.
      return put_as_read(run, r);
    }
    (is_tone ? tone : modifier) = mark;
  }
  if (modifier == 0 && tone == 0) return put_as_read(run, r);
  put_letter(run, letter_of(vowel, modifier, tone));
}

// A character from its lead: a letter, or another character.
void letter_or_other(Run& run, LetterBytes& r) {
  const char32_t code = read_character(run, r);
  const int letter = letter_of_code(code);
  if (letter < 0) return put_other(run, r, code);
  const Letter& l = LETTERS[static_cast<std::size_t>(letter)];
  // The crossed d is a letter by itself; a mark after it is not its own.
  if (l.modifier == '-') return put_letter(run, letter);
  letter_with_marks(run, r, l.base, l.modifier, l.tone);
}

// The bytes that may begin a letter: an ASCII vowel, and the leads of the precomposed letters,
// U+00C0 to U+01BF and U+1EA0 to U+1EFF; in ASCII, every byte from 0x80 is read as a character.
enum Start : unsigned char { Other, Vowel, Lead };

constexpr std::array<Start, 256> starts(bool every_character) {
  std::array<Start, 256> start{};
  for (const char c : VOWELS) start[static_cast<unsigned char>(c)] = Vowel;
  for (int lead = TWO_BYTE_LEAD; lead <= TWO_BYTE_LEAD_LAST; ++lead)
    start[static_cast<std::size_t>(lead)] = Lead;
  start[static_cast<std::size_t>(THREE_BYTE_LEAD)] = Lead;
  for (std::size_t byte = 0x80; byte < 0x100 && every_character; ++byte) start[byte] = Lead;
  return start;
}

constexpr std::array<Start, 256> START = starts(false);
constexpr std::array<Start, 256> ASCII_START = starts(true);

// The starts of turns for the output in force.
const std::array<Start, 256>& turn_start(Run& run) {
  return run.writer.names_characters ? ASCII_START : START;
}

} // namespace

void scan_utf8_byte(Run& run, int byte) {
  LetterBytes r{{}, 0};
  keep(r, byte);
  switch (turn_start(run)[static_cast<unsigned char>(byte)]) {
  case Vowel: return letter_with_marks(run, r, byte, 0, 0);
  case Lead: return letter_or_other(run, r);
  case Other: return put_plain_byte(run, byte);
  }
}

namespace {

// The fast path maps, a window at a time, where letters may start (see kernel/kernel.hpp):
// everything between is copied in runs, a precomposed letter with no mark after it is read here
// by its key, and a letter with combining marks takes its turn on the byte-by-byte path, which
// reads on as it needs.
constexpr std::size_t AHEAD = 16; // bytes past a window's last that its map looks at

bool is_continuation(int byte) { return (byte & 0xC0) == 0x80; }
bool is_mark_lead(int byte) { return (byte | 1) == MARK_LEAD_LAST; }

// A two-byte letter's key holds its lead's place in their run as the lead's low two bits plus
// one, as the kernels make it.
static_assert((TWO_BYTE_LEAD + 1) % 4 == 0 && TWO_BYTE_LEAD_LAST - TWO_BYTE_LEAD < 4);

// The map of a chunk's first bytes, one at a time, as the kernels make it of whole chunks, but
// for the names of requests (map_window).
void map_letter_bytes(const unsigned char* from, std::size_t bytes, LetterChunk& m) {
  m.keyed = m.threes = m.marked = m.high = m.requests = 0;
  for (std::size_t b = 0; b < bytes; ++b) {
    const unsigned char* const at = from + b;
    const bool two =
        at[0] >= TWO_BYTE_LEAD && at[0] <= TWO_BYTE_LEAD_LAST && is_continuation(at[1]);
    const bool three =
        at[0] == THREE_BYTE_LEAD && (at[1] | 1) == THREE_BYTE_SECOND_LAST && is_continuation(at[2]);
    const bool marked = (two && is_mark_lead(at[2])) || (three && is_mark_lead(at[3])) ||
                        (START[at[0]] == Vowel && is_mark_lead(at[1]));
    m.keyed |= std::uint64_t{(two || three) && !marked} << b;
    m.high |= std::uint64_t{at[0] >= 0x80} << b;
    m.threes |= std::uint64_t{three} << b;
    m.marked |= std::uint64_t{marked} << b;
    m.keys[b] = static_cast<std::uint8_t>(three ? (at[1] & 1) << 6 | (at[2] & 0x3F)
                                                : ((at[0] + 1) & 3) << 6 | (at[1] & 0x3F));
  }
}

// Maps a window; returns whether any request in it may name a file.
bool map_window(const unsigned char* from, std::size_t size) {
  const std::size_t whole = kernel->map_letters != nullptr ? size / CHUNK : 0;
  if (whole > 0) kernel->map_letters(from, whole, letter_chunks);
  for (std::size_t chunk = whole; chunk * CHUNK < size; ++chunk)
    map_letter_bytes(from + chunk * CHUNK, std::min(size - chunk * CHUNK, CHUNK),
                     letter_chunks[chunk]);
  find_naming_requests(from + whole * CHUNK, size - whole * CHUNK, [whole](std::size_t at) {
    letter_chunks[whole + at / CHUNK].requests |= std::uint64_t{1} << at % CHUNK;
  });
  std::uint64_t any = 0;
  for (std::size_t chunk = 0; chunk * CHUNK < size; ++chunk) any |= letter_chunks[chunk].requests;
  return any != 0;
}

void prepare_keyed_letters(Run& run) {
  short_letters = true;
  AsideOutput aside(run.out);
  for (std::size_t key = 0; key < 384; ++key) {
    const auto code = static_cast<char32_t>(key < 256 ? 0xC0 + key : 0x1E80 + key - 256);
    const int letter = letter_of_code(code);
    KeyedLetter& k = keyed_letters[key];
    std::string bytes;
    put_utf8(bytes, code);
    if (letter < 0 && !run.writer.names_characters) {
      k = {{bytes[0]}, 1, 1, -1};
      continue;
    }
    std::string text;
    if (letter >= 0) {
      const LetterText& record = letter_texts[static_cast<std::size_t>(letter)];
      text.assign(record.bytes, record.size);
    } else {
      LetterBytes r{{}, 0};
      for (const char byte : bytes) keep(r, static_cast<unsigned char>(byte));
      put_other(run, r, code);
      text = aside.take();
    }
    short_letters = short_letters && text.size() <= sizeof k.text;
    k = {{},
         static_cast<std::uint8_t>(text.size()),
         static_cast<std::uint8_t>(bytes.size()),
         static_cast<std::int16_t>(letter)};
    std::memcpy(k.text, text.data(), std::min(text.size(), sizeof k.text));
  }
}

// The walk over a window's map, a chunk at a time. The walk's state is kept in locals, which the
// stores through `out` cannot alias. SHORT: every letter's text is in its key's record. NAMING:
// a line in the window may name a file, which few windows have; the walk stops at the start of
// one that does, or may, and returns false there.
template <bool SHORT, bool NAMING>
bool walk_window(Run& run, const unsigned char* window, std::size_t size,
                 const unsigned char*& walked, char*& written) {
  const unsigned char* plain = walked;
  char* out = written;
  for (std::size_t chunk = 0; chunk * CHUNK < size; ++chunk) {
    const LetterChunk& m = letter_chunks[chunk];
    // Kept apart from the map, which the stores through `out` might otherwise change.
    const std::uint64_t threes = m.threes, requests = NAMING ? m.requests : 0;
    const unsigned char* const base = window + chunk * CHUNK;
    // Room for the plain bytes up to the chunk's end and a longest letter at each start.
    if ((m.keyed | m.marked | m.high | requests) != 0 && plain < base + CHUNK)
      out = make_room(run.out, out,
                      static_cast<std::size_t>(base + CHUNK - plain) + PLAIN_COPY +
                          CHUNK * sizeof(LetterText));
    // The bytes a character before the chunk took.
    const std::uint64_t taken =
        plain > base ? (std::uint64_t{1} << (plain - base)) - 1 : std::uint64_t{0};
    // Where the output is ASCII, every other byte from 0x80 takes the byte-by-byte path too,
    // but for the keyed characters' own.
    const std::uint64_t keyed_bytes = m.keyed | m.keyed << 1 | (m.keyed & m.threes) << 2;
    const std::uint64_t others =
        (m.marked | (run.writer.names_characters ? m.high & ~keyed_bytes : 0)) & ~taken;
    const auto write_keyed = [&](unsigned at) {
      const KeyedLetter& k = keyed_letters[m.keys[at] | (threes >> at & 1) << 8];
      out = copy_plain(out, plain, static_cast<std::size_t>(base + at - plain));
      if (SHORT || k.letter < 0) {
        std::memcpy(out, k.text, sizeof k.text);
      } else {
        const LetterText& text = letter_texts[static_cast<std::size_t>(k.letter)];
        std::memcpy(out, text.bytes, 16);
        if (text.size > 16) std::memcpy(out + 16, text.bytes + 16, sizeof text.bytes - 16);
      }
      out += k.size;
      plain = base + at + k.advance;
    };
    // A chunk of keyed characters alone, as Vietnamese text mostly is, takes a loop of its own:
    // only the bytes a character before the chunk took are passed over.
    if ((others | requests) == 0) {
      for (std::uint64_t map = m.keyed & ~taken; map != 0; map &= map - 1)
        write_keyed(static_cast<unsigned>(std::countr_zero(map)));
      continue;
    }
    for (std::uint64_t map = m.keyed | others | requests; map != 0; map &= map - 1) {
      const auto at = static_cast<unsigned>(std::countr_zero(map));
      if ((requests >> at & 1) != 0) {
        if (goes_past_request(base + at, run.in.start, run.in.end, plain, out)) continue;
        walked = plain;
        written = out;
        return false;
      }
      // The letter before read it, as one of its own bytes or one it found no letter in.
      if (base + at < plain) continue;
      if ((m.keyed >> at & 1) != 0) {
        write_keyed(at);
        continue;
      }
      // A letter with combining marks takes the byte-by-byte path, which reads on as it needs;
      // another character, where the output names characters, is named as in VIQR.
      if ((m.marked >> at & 1) == 0) {
        const Walked named = take_named_turn(run, base + at, {plain, out}, scan_utf8_byte);
        plain = named.plain;
        out = named.out;
        continue;
      }
      take_byte_by_byte(run, base + at, plain, out, scan_utf8_byte);
      out = run.out.pos;
      plain = run.in.pos;
    }
  }
  walked = plain;
  written = out;
  return true;
}

// Walks the block at hand from letter to letter, up to where fewer than a map's worth of bytes
// are left. A turn reads at most ten bytes: a base of three, two marks, and a third mark that
// spoils the letter, or a character of two that is no mark; or another character, of up to four
// bytes; so a turn mapped here never reads past the block.
void walk_letters(Run& run) {
  walk_windows(run, WINDOW, AHEAD + PLAIN_COPY,
               [&run](const unsigned char* window, std::size_t size, const unsigned char*& plain,
                      char*& out) {
                 const bool naming = map_window(window, size);
                 const bool going =
                     short_letters
                         ? (naming ? walk_window<true, true>(run, window, size, plain, out)
                                   : walk_window<true, false>(run, window, size, plain, out))
                         : (naming ? walk_window<false, true>(run, window, size, plain, out)
                                   : walk_window<false, false>(run, window, size, plain, out));
                 if (going) copy_window_rest(run.out, window + size, plain, out);
                 return going;
               });
}

} // namespace

void scan_utf8_input(Run& run) {
  // The letters' texts are made for the run's letter form, whose writer writes its letters whole
  // so, again where the one before had another.
  static void (*prepared_for)(Run&, int) = nullptr;
  if (prepared_for != run.writer.whole_letter) {
    prepare_letter_texts(run);
    prepare_keyed_letters(run);
  }
  prepared_for = run.writer.whole_letter;
  // A byte-order mark says only that the text is UTF-8: dropped, as preconv drops it.
  drop_byte_order_mark(run, false);
  scan_turns<scan_utf8_byte>(run, letter_texts_fit ? walk_letters : nullptr);
}

} // namespace diaset
