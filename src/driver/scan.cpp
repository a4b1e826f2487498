#include "driver/scan.hpp"

#include "driver/replay.hpp"
#include "driver/utf8_scan.hpp"
#include "render/convert.hpp"
#include "render/glyph.hpp"
#include "render/place.hpp"
#include "render/vowel.hpp"
#include "stream/input.hpp"
#include "stream/output.hpp"
#include "troff/troff_line.hpp"
#include "warn/warn.hpp"

#include <cstring>
#include <optional>

namespace diaset {

namespace {

enum Path : unsigned char { Copy, Vowel, CrossedD, Escape, High };

constexpr std::array<Path, 256> path_table() {
  std::array<Path, 256> path{};
  for (const char c : VOWELS) path[static_cast<unsigned char>(c)] = Vowel;
  path['d'] = path['D'] = CrossedD;
  path['\\'] = Escape;
  for (std::size_t b = 0x80; b < 0x100; ++b) path[b] = High;
  return path;
}

constexpr std::array<Path, 256> PATH = path_table();

void crossed_d(int d) {
  const int next = peek_byte();
  if (next != 'd' && next != 'D') return put_plain_byte(d);
  take_byte();
  write_crossed_d(d);
}

// A byte from 0x80, in VIQR: with glyph names, the character it starts, or continues, is written
// by groff's name for it, as with -u -g, so that groff prints it without -k; in any other form
// it is copied as it stands.
void high_byte(int byte) {
  if (letter_form == LetterForm::GlyphName) return write_other_character(byte);
  put_plain_byte(byte);
}

void escape() {
  const int next = take_byte();
  if (next < 0) return;
  if (PATH[static_cast<unsigned char>(next)] == High) return high_byte(next);
  put_plain_byte(next);
}

std::string* capture;

// Copies the rest of a line that names a file as it stands, with its newline, reading on across
// blocks; the warnings pass over it.
void pass_line() {
  while (peek_byte() >= 0) {
    const auto* const newline = static_cast<const unsigned char*>(
        std::memchr(input.pos, '\n', static_cast<std::size_t>(input.end - input.pos)));
    const unsigned char* const end = newline != nullptr ? newline + 1 : input.end;
    put_text(reinterpret_cast<const char*>(input.pos), static_cast<std::size_t>(end - input.pos));
    pass_over(input.pos, end);
    input.pos = end;
    if (newline != nullptr) return;
  }
}

void append_capture(const char* data, std::size_t size) { capture->append(data, size); }

// Where the line the fast path stopped in stands, read from its start where that is among the
// bytes it took: it stops at a line that may name a file, or in its first bytes, which are plain;
// a line begun before them is the one it started in, which names none.
NamingLine naming_after_fast(const unsigned char* from) {
  const auto* const newline = static_cast<const unsigned char*>(
      memrchr(from, '\n', static_cast<std::size_t>(input.pos - from)));
  if (newline == nullptr) return NamingLine::Other;
  NamingLine line = NamingLine::Start;
  for (const unsigned char* at = newline + 1; at < input.pos && line != NamingLine::Other; ++at)
    line = next_naming(line, *at);
  return line;
}

} // namespace

InputForm input_form = InputForm::Viqr;

// The filter is done with a block once it asks for the next: the warnings read it, whole, first.
int refill_input() {
  block_ends();
  return read_next_block();
}

bool checks_utf8() { return input_form == InputForm::Utf8 && letter_form == LetterForm::GlyphName; }

void drop_byte_order_mark(bool warn) {
  constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
  if (letter_form != LetterForm::GlyphName) return;
  read_ahead(BYTE_ORDER_MARK.size());
  if (!std::string_view(reinterpret_cast<const char*>(input.pos),
                        static_cast<std::size_t>(input.end - input.pos))
           .starts_with(BYTE_ORDER_MARK))
    return;
  input.pos += BYTE_ORDER_MARK.size();
  if (warn) warn_byte_order_mark();
}

void write_crossed_d(int d) {
  if (letter_form != LetterForm::Drawn) return put_whole_letter(letter_of(d, '-', 0));
  letter_shift = NoShift;
  put_byte(d);
  place_mark(BAR_MARKS[d == 'd' ? 0 : 1]);
}

void scan_byte(int byte) {
  letter_shift = NoShift;
  switch (PATH[static_cast<unsigned char>(byte)]) {
  case Vowel: vowel_path(byte); break;
  case CrossedD: crossed_d(byte); break;
  case Escape: escape(); break;
  case High: high_byte(byte); break;
  case Copy: put_plain_byte(byte); break;
  }
}

void scan_turns(void (*turn)(int), void (*fast)()) {
  NamingLine line = NamingLine::Start;
  for (;;) {
    // The fast path takes no line that may name a file: it stops at its start.
    if (fast != nullptr && line == NamingLine::Other) {
      const unsigned char* const from = input.pos;
      fast();
      if (input.pos != from) line = naming_after_fast(from);
    }
    const int byte = peek_byte();
    if (byte < 0) break;
    line = next_naming(line, static_cast<unsigned char>(byte));
    if (line == NamingLine::Named) {
      pass_line();
      line = NamingLine::Start;
      continue;
    }
    take_byte();
    turn(byte);
    // A turn that took a newline after its first byte, a backslash's, ends the line too.
    if (byte_taken_last() == '\n') line = NamingLine::Start;
  }
}

void scan_input() {
  // Conversion takes every byte on the byte-by-byte path: it is not asked to be fast, and the
  // VIQR it writes depends on what it wrote before, in this file or the one before.
  if (converts(letter_form))
    return scan_turns(input_form == InputForm::Utf8 ? scan_utf8_byte : scan_byte, nullptr);
  if (input_form == InputForm::Utf8) return scan_utf8_input();
  drop_byte_order_mark(true);
  // The renderings are made for the letter form in force.
  static std::optional<LetterForm> prepared_for;
  static bool replayed = false;
  if (prepared_for != letter_form) replayed = prepare_renderings();
  prepared_for = letter_form;
  scan_turns(scan_byte, replayed ? replay_turns : nullptr);
}

std::string render_bytes(std::string_view bytes, std::size_t block) {
  std::string text;
  capture = &text;
  start_output(append_capture);
  open_input_bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), block);
  if (warnings_on) start_warnings("-", input_form == InputForm::Utf8, checks_utf8());
  start_converted_text();
  scan_input();
  finish_converted_text();
  if (warnings_on) finish_warnings();
  drain_output();
  return text;
}

} // namespace diaset
