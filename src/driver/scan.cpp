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

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace diaset {

namespace {

enum Path : unsigned char { Copy, Vowel, CrossedD, Backslash, High };

constexpr std::array<Path, 256> path_table() {
  std::array<Path, 256> path{};
  for (const char c : VOWELS) path[static_cast<unsigned char>(c)] = Vowel;
  path['d'] = path['D'] = CrossedD;
  path['\\'] = Backslash;
  for (std::size_t b = 0x80; b < 0x100; ++b) path[b] = High;
  return path;
}

constexpr std::array<Path, 256> PATH = path_table();

void crossed_d(Run& run, int d) {
  const int next = peek_byte(run.in);
  if (next != 'd' && next != 'D') return put_plain_byte(run, d);
  take_byte(run.in);
  write_crossed_d(run, d);
}

// A byte from 0x80, in VIQR: with glyph names, the character it starts, or continues, is written
// by groff's name for it, as with -u -g, so that groff prints it without -k; in any other form
// it is copied as it stands.
void high_byte(Run& run, int byte) {
  if (run.writer.names_characters) return write_other_character(run, byte);
  put_plain_byte(run, byte);
}

void after_backslash(Run& run) {
  const int next = take_byte(run.in);
  if (next < 0) return;
  if (PATH[static_cast<unsigned char>(next)] == High) return high_byte(run, next);
  put_plain_byte(run, next);
}

// Copies the rest of a line that names a file as it stands, with its newline, reading on across
// blocks; the warnings pass over it.
void pass_line(Run& run) {
  while (peek_byte(run.in) >= 0) {
    const auto* const newline = static_cast<const unsigned char*>(
        std::memchr(run.in.pos, '\n', static_cast<std::size_t>(run.in.end - run.in.pos)));
    const unsigned char* const end = newline != nullptr ? newline + 1 : run.in.end;
    put_text(run.out, reinterpret_cast<const char*>(run.in.pos),
             static_cast<std::size_t>(end - run.in.pos));
    pass_over(run.in, run.in.pos, end);
    run.in.pos = end;
    if (newline != nullptr) return;
  }
}

// Where the line the fast path stopped in stands, read from its start where that is among the
// bytes it took: it stops at a line that may name a file, or in its first bytes, which are plain;
// a line begun before them is the one it started in, which names none.
NamingLine naming_after_fast(Run& run, const unsigned char* from) {
  const auto* const newline = static_cast<const unsigned char*>(
      memrchr(from, '\n', static_cast<std::size_t>(run.in.pos - from)));
  if (newline == nullptr) return NamingLine::Other;
  NamingLine line = NamingLine::Start;
  for (const unsigned char* at = newline + 1; at < run.in.pos && line != NamingLine::Other; ++at)
    line = next_naming(line, *at);
  return line;
}

} // namespace

// The filter is done with a block once it asks for the next: the warnings read it, whole, first.
int refill_input(Input& input) {
  block_ends(input);
  return read_next_block(input);
}

bool checks_utf8(Run& run) { return run.writer.reads_utf8 && run.writer.names_characters; }

void drop_byte_order_mark(Run& run, bool warn) {
  constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
  if (!run.writer.names_characters) return;
  read_ahead(run.in, BYTE_ORDER_MARK.size());
  if (!std::string_view(reinterpret_cast<const char*>(run.in.pos),
                        static_cast<std::size_t>(run.in.end - run.in.pos))
           .starts_with(BYTE_ORDER_MARK))
    return;
  run.in.pos += BYTE_ORDER_MARK.size();
  if (warn) warn_byte_order_mark();
}

void scan_byte(Run& run, int byte) {
  run.letter_shift = NoShift;
  switch (PATH[static_cast<unsigned char>(byte)]) {
  case Vowel: vowel_path(run, byte); break;
  case CrossedD: crossed_d(run, byte); break;
  case Backslash: after_backslash(run); break;
  case High: high_byte(run, byte); break;
  case Copy: put_plain_byte(run, byte); break;
  }
}

namespace {

// The bytes that either scan's turn writes as they stand, taking no more, and after which such a
// byte is written as it stands in every form, VIQR's backslashed bytes too: ASCII but the vowels,
// d, the backslash and the newline.
constexpr std::array<bool, 256> plain_run_bytes() {
  std::array<bool, 256> plain{};
  for (std::size_t b = 0; b < 0x80; ++b) plain[b] = true;
  for (const char c : VOWELS) plain[static_cast<unsigned char>(c)] = false;
  plain['d'] = plain['D'] = plain['\\'] = plain['\n'] = false;
  return plain;
}

constexpr std::array<bool, 256> PLAIN_RUN_BYTES = plain_run_bytes();

// The same, and the bytes from 0x80: in VIQR, where no character is written by name, they are
// written as they stand too (in UTF-8 they may start letters).
constexpr std::array<bool, 256> PLAIN_OR_HIGH_RUN_BYTES = [] {
  std::array<bool, 256> plain = plain_run_bytes();
  for (std::size_t b = 0x80; b < 0x100; ++b) plain[b] = true;
  return plain;
}();

// Copies the plain bytes that follow a plain byte's turn, as far as the input and the output at
// hand go: a turn for each would ask again what the first one's has settled.
void copy_plain_run(Run& run, const std::array<bool, 256>& plain) {
  const unsigned char* from = run.in.pos;
  char* to = run.out.pos;
  const unsigned char* const end =
      from + std::min(run.in.end - from, static_cast<std::ptrdiff_t>(run.out.end - to));
  while (from != end && plain[*from]) *to++ = static_cast<char>(*from++);
  run.in.pos = from;
  run.out.pos = to;
}

// Takes turns to the end of a line that names no file, the newline a turn takes last; false where
// the input ends first. Such a line's bytes need not be read for a name, and the loop keeps no
// state from one byte to the next.
template <void (*TURN)(Run& run, int byte)> bool take_line(Run& run) {
  const std::array<bool, 256>& plain = run.writer.reads_utf8 || run.writer.names_characters
                                           ? PLAIN_RUN_BYTES
                                           : PLAIN_OR_HIGH_RUN_BYTES;
  for (;;) {
    const int byte = take_byte(run.in);
    if (byte < 0) return false;
    TURN(run, byte);
    // A turn that took a newline after its first byte, a backslash's, ends the line too.
    if (byte_taken_last(run.in) == '\n') return true;
    if (plain[static_cast<unsigned char>(byte)]) copy_plain_run(run, plain);
  }
}

} // namespace

template <void (*TURN)(Run& run, int byte)> void scan_turns(Run& run, void (*fast)(Run& run)) {
  NamingLine line = NamingLine::Start;
  for (;;) {
    if (line == NamingLine::Other) {
      // With no fast path, the rest of the line is taken byte by byte in a loop of its own.
      if (fast == nullptr) {
        if (!take_line<TURN>(run)) break;
        line = NamingLine::Start;
        continue;
      }
      // The fast path takes no line that may name a file: it stops at its start.
      const unsigned char* const from = run.in.pos;
      fast(run);
      if (run.in.pos != from) line = naming_after_fast(run, from);
    }
    const int byte = peek_byte(run.in);
    if (byte < 0) break;
    line = next_naming(line, static_cast<unsigned char>(byte));
    if (line == NamingLine::Named) {
      pass_line(run);
      line = NamingLine::Start;
      continue;
    }
    take_byte(run.in);
    TURN(run, byte);
    // A turn that took a newline after its first byte, a backslash's, ends the line too.
    if (byte_taken_last(run.in) == '\n') line = NamingLine::Start;
  }
}

template void scan_turns<scan_byte>(Run& run, void (*fast)(Run& run));
template void scan_turns<scan_utf8_byte>(Run& run, void (*fast)(Run& run));

void scan_input(Run& run) {
  // Conversion takes every byte on the byte-by-byte path: it is not asked to be fast, and the
  // VIQR it writes depends on what it wrote before, in this file or the one before.
  if (run.writer.converts)
    return run.writer.reads_utf8 ? scan_turns<scan_utf8_byte>(run, nullptr)
                                 : scan_turns<scan_byte>(run, nullptr);
  if (run.writer.reads_utf8) return scan_utf8_input(run);
  drop_byte_order_mark(run, true);
  // The renderings are made for the run's letter form, whose writer writes its letters whole so,
  // again where the one before had another.
  static void (*prepared_for)(Run&, int) = nullptr;
  static bool replayed = false;
  if (prepared_for != run.writer.whole_letter) replayed = prepare_renderings(run);
  prepared_for = run.writer.whole_letter;
  scan_turns<scan_byte>(run, replayed ? replay_turns : nullptr);
}

void start_file_warnings(Run& run, const char* name) {
  const std::string told = start_warnings(name, run.writer.reads_utf8, checks_utf8(run));
  if (!told.empty()) run.options.warning_writer(told.data(), told.size());
}

void finish_file_warnings(Run& run) {
  const std::string told = finish_warnings();
  if (told.empty()) return;
  drain_output(run.out);
  run.options.warning_writer(told.data(), told.size());
}

std::string render_bytes(const Options& options, std::string_view bytes, std::size_t block) {
  // Its blocks are too large for the stack.
  const auto made = std::make_unique<Run>(options);
  Run& run = *made;
  std::string text;
  start_output(run.out, text);
  open_input_bytes(run.in, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                   block);
  // Warnings with nowhere to go are not looked for.
  const bool warn = run.options.warnings && run.options.warning_writer != nullptr;
  if (warn) start_file_warnings(run, "-");
  start_converted_text(run);
  scan_input(run);
  finish_converted_text(run);
  if (warn) finish_file_warnings(run);
  drain_output(run.out);
  return text;
}

} // namespace diaset
