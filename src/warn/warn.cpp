#include "warn/warn.hpp"

#include "cpu/cpu.hpp"
#include "letters/letters.hpp"
#include "stream/input.hpp"
#include "utf8/utf8.hpp"
#include "warn/automaton.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(DIASET_AVX2)
#include <immintrin.h>
#endif

namespace diaset {

namespace {

void write_with_stdio(const char* data, std::size_t size) { std::fwrite(data, 1, size, stderr); }

} // namespace

bool warnings_on = false;
BlockWriter warning_writer = write_with_stdio;

namespace {

#if defined(DIASET_AVX2)
// Thirty-two bytes at a time: each newline subtracts the all-ones of its comparison from a
// byte's count, and the counts are summed before any can pass 255.
DIASET_AVX2 unsigned long long count_lines_wide(const unsigned char*& from,
                                                const unsigned char* to) {
  const __m256i newline = _mm256_set1_epi8('\n'), zero = _mm256_setzero_si256();
  __m256i sums = zero;
  while (to - from >= 32) {
    const std::ptrdiff_t rounds = std::min<std::ptrdiff_t>((to - from) / 32, 255);
    __m256i counts = zero;
    for (std::ptrdiff_t r = 0; r < rounds; ++r, from += 32) {
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
      counts = _mm256_sub_epi8(counts, _mm256_cmpeq_epi8(bytes, newline));
    }
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(counts, zero));
  }
  const __m128i half =
      _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  return static_cast<unsigned long long>(_mm_cvtsi128_si64(half)) +
         static_cast<unsigned long long>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
}
#endif

// The newlines from one place to another: every block's are counted, so many at a time.
unsigned long long count_lines(const unsigned char* from, const unsigned char* to) {
  unsigned long long count = 0;
#if defined(DIASET_AVX2)
  if (wide_vectors) count += count_lines_wide(from, to);
#endif
#if defined(__SSE2__)
  // Each newline as a 1 in its byte, summed by the sum of absolute differences from zero.
  const __m128i newline = _mm_set1_epi8('\n'), one = _mm_set1_epi8(1);
  __m128i sums = _mm_setzero_si128();
  for (; to - from >= 16; from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i ones = _mm_and_si128(_mm_cmpeq_epi8(bytes, newline), one);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(ones, _mm_setzero_si128()));
  }
  count += static_cast<unsigned long long>(_mm_cvtsi128_si64(sums)) +
           static_cast<unsigned long long>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
  return count + static_cast<unsigned long long>(std::count(from, to, '\n'));
}

// A warning held until its file ends.
struct Held {
  unsigned long long line;
  bool escape; // advice on a backslash, which a UTF-8 file read as VIQR is not given
  char text[240];
};

// What is known of the file at hand.
struct FileWarnings {
  const char* name;
  const Automaton* automaton;
  std::uint16_t state;
  bool utf8;
  // The lines: newlines before the block at hand, and from its start up to `counted`.
  unsigned long long lines_before;
  unsigned long long lines;
  const unsigned char* block;
  const unsigned char* counted;
  // The last bytes before the block at hand, for what a warning quotes.
  unsigned char history[64];
  std::size_t history_size;
  // The warnings held, in the order found: at most WARNING_LIMIT of each kind, and how many
  // there were of each.
  Held held[2 * WARNING_LIMIT];
  unsigned held_count, held_escapes;
  unsigned long long others, escapes;
  // The mode's warning: UTF-8 letters read as VIQR, or a VIQR word read as UTF-8.
  bool utf8_letters;
  unsigned long long utf8_line;
  bool viqr_word;
  Held viqr;
};

FileWarnings file;

// The byte at a place in the block at hand, or before it; -1 where none is kept.
int byte_at(const unsigned char* at) {
  if (at >= file.block) return *at;
  const auto back = static_cast<std::size_t>(file.block - at);
  return back <= file.history_size ? file.history[file.history_size - back] : -1;
}

unsigned long long line_of(const unsigned char* at) {
  if (at < file.block) return file.lines_before + 1 - (byte_at(at) == '\n' ? 1 : 0);
  if (at > file.counted) {
    file.lines += count_lines(file.counted, at);
    file.counted = at;
  }
  return file.lines_before + file.lines + 1 -
         static_cast<unsigned long long>(std::count(at, file.counted, '\n'));
}

bool is_letter(int b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
bool is_mark(int b) { return b > 0 && MARKS.find(static_cast<char>(b)) != std::string_view::npos; }

// The bytes of the word that ends before a place: letters, and the marks after them.
std::string word_before(const unsigned char* end) {
  const unsigned char* from = end;
  while (end - from < 40) {
    const int b = byte_at(from - 1);
    const bool mark = is_mark(b) && (is_letter(byte_at(from - 2)) || is_mark(byte_at(from - 2)));
    if (!is_letter(b) && !mark) break;
    --from;
  }
  std::string word;
  for (const unsigned char* at = from; at < end; ++at) word += static_cast<char>(byte_at(at));
  return word;
}

void put_utf8(std::string& out, char32_t code) {
  if (code >= 0x800) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
  } else {
    out += static_cast<char>(0xC0 | code >> 6);
  }
  out += static_cast<char>(0x80 | (code & 0x3F));
}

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

void hold(unsigned long long line, bool escape, const std::string& text) {
  if (escape ? file.escapes++ >= WARNING_LIMIT : file.others++ >= WARNING_LIMIT) return;
  Held& h = file.held[file.held_count++];
  h.line = line;
  h.escape = escape;
  std::snprintf(h.text, sizeof h.text, "%s", text.c_str());
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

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
  std::string text;
  for (const unsigned char* at = from; at < end; ++at) text += static_cast<char>(byte_at(at));
  return text;
}

std::string escape_text(int escaped) {
  char text[200];
  if (escaped >= 0x20 && escaped < 0x7F)
    std::snprintf(text, sizeof text,
                  "\"\\%c\" is written \"%c\": the backslash protects nothing; write a troff "
                  "escape with a doubled backslash, \"\\\\%c\"",
                  escaped, escaped, escaped);
  else
    std::snprintf(text, sizeof text,
                  "a backslash before byte %d protects nothing; write a troff escape with a "
                  "doubled backslash",
                  escaped);
  return text;
}

// Whether the bytes that end at a place are a Vietnamese letter in UTF-8, or one of its marks.
bool utf8_letter(const unsigned char* last) {
  const int lead = byte_at(last - 1), second = *last;
  if (combining_mark(lead, second) != 0) return true;
  if (lead >= 0xC3 && lead <= 0xC6)
    return letter_of_code(static_cast<char32_t>((lead & 0x1F) << 6 | (second & 0x3F))) >= 0;
  return byte_at(last - 2) == 0xE1 &&
         letter_of_code(static_cast<char32_t>(0x1000 | (lead & 0x3F) << 6 | (second & 0x3F))) >= 0;
}

// What an event at a byte of the block at hand means.
void take_event(Event event, const unsigned char* at) {
  switch (event) {
  case NoEvent:
  case EVENT_COUNT: return;
  case NoWord:
    if (file.others < WARNING_LIMIT)
      return hold(line_of(at - 1), false, read_as(word_before(at), "which is no Vietnamese word"));
    ++file.others;
    return;
  case SecondTone:
    if (file.others < WARNING_LIMIT) {
      const int tone = at[-1];
      return hold(line_of(at - 1), false,
                  "a second tone mark in one word: " + quoted(word_before(at)) + "; write \\" +
                      static_cast<char>(tone) + " for a literal mark");
    }
    ++file.others;
    return;
  case AfterNumber:
    if (file.others < WARNING_LIMIT)
      return hold(line_of(at - 1), false,
                  read_as(line_before(at + 1, 12), "a mark on a number's unit"));
    ++file.others;
    return;
  case InRequestName:
    if (file.others < WARNING_LIMIT)
      return hold(line_of(at - 1), false,
                  read_as(line_before(at + 1, 12), "a crossed d in a request's name"));
    ++file.others;
    return;
  case NeedlessEscape:
    if (file.escapes < WARNING_LIMIT) return hold(line_of(at - 1), true, escape_text(*at));
    ++file.escapes;
    return;
  case Utf8Letter:
    if (file.utf8_letters || !utf8_letter(at)) return;
    file.utf8_letters = true;
    file.utf8_line = line_of(at - 1);
    return;
  case ViqrWord:
    if (file.viqr_word) return;
    file.viqr_word = true;
    file.viqr.line = line_of(at - 1);
    std::snprintf(file.viqr.text, sizeof file.viqr.text,
                  "%s reads as VIQR, not UTF-8; read VIQR input without -u",
                  quoted(word_before(at)).c_str());
    return;
  }
}

// Where the automaton was reached with an event, by offset in a part of a block.
struct Found {
  std::uint16_t at;
  std::uint16_t state;
};

// A part of a block is read as up to STREAMS stretches at once, each from a line's start but
// the first, so that each byte's lookup waits on the one before it in its own stretch only.
constexpr std::size_t PART = 16 * 1024;
constexpr std::size_t STREAMS = 4;
Found found[PART];

// Reads a stretch from a state; adds what it finds after what was found before.
std::uint16_t read_stretch(const Automaton& a, const unsigned char* from, const unsigned char* to,
                           std::uint16_t state, std::uint32_t& count, std::uint32_t base,
                           const unsigned char* part) {
  const std::uint16_t* const next = a.next;
  const std::uint8_t* const classes = a.classes;
  for (; from < to; ++from) {
    state = next[state + classes[*from]];
    if ((state & EVENT_ROWS) != 0) [[unlikely]]
      found[base + count++] = {static_cast<std::uint16_t>(from - part), state};
  }
  return state;
}

// Reads STREAMS stretches of equal length at once, so that each byte's lookup waits on the one
// before it in its own stretch only; returns, for each, whether an event was met, for the
// stretch to be read again by read_stretch.
unsigned read_stretches(const Automaton& a, const unsigned char* const* from, std::size_t size,
                        std::uint16_t* states) {
  static_assert(STREAMS == 4);
  const std::uint16_t* const next = a.next;
  const std::uint8_t* const classes = a.classes;
  const unsigned char *f0 = from[0], *f1 = from[1], *f2 = from[2], *f3 = from[3];
  std::size_t s0 = states[0], s1 = states[1], s2 = states[2], s3 = states[3];
  std::size_t met0 = 0, met1 = 0, met2 = 0, met3 = 0;
  for (std::size_t i = 0; i < size; ++i) {
    s0 = next[s0 + classes[f0[i]]];
    s1 = next[s1 + classes[f1[i]]];
    s2 = next[s2 + classes[f2[i]]];
    s3 = next[s3 + classes[f3[i]]];
    met0 |= s0, met1 |= s1, met2 |= s2, met3 |= s3;
  }
  states[0] = static_cast<std::uint16_t>(s0), states[1] = static_cast<std::uint16_t>(s1);
  states[2] = static_cast<std::uint16_t>(s2), states[3] = static_cast<std::uint16_t>(s3);
  const auto met = [](std::size_t m) { return (m & EVENT_ROWS) != 0 ? 1u : 0u; };
  return met(met0) | met(met1) << 1 | met(met2) << 2 | met(met3) << 3;
}

// A place to start a stretch near a given one: just after a newline that no backslash escapes,
// where the automaton is at a line's start whatever came before.
const unsigned char* line_start_after(const unsigned char* from, const unsigned char* end) {
  for (;;) {
    const auto* newline = static_cast<const unsigned char*>(
        std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    if (newline == nullptr) return end;
    if (byte_at(newline - 1) != '\\') return newline + 1;
    from = newline + 1;
  }
}

void read_part(const unsigned char* part, std::size_t size) {
  const Automaton& a = *file.automaton;
  // The stretches: where each starts, and its state there.
  const unsigned char* starts[STREAMS + 1];
  std::size_t count = 0;
  starts[count++] = part;
  const unsigned char* const end = part + size;
  for (std::size_t k = 1; k < STREAMS && size >= 1024; ++k) {
    const unsigned char* const at =
        line_start_after(std::max(starts[count - 1], part + size * k / STREAMS), end);
    if (at < end && at > starts[count - 1]) starts[count++] = at;
  }
  starts[count] = end;
  std::uint16_t states[STREAMS];
  std::uint32_t counts[STREAMS] = {}, bases[STREAMS];
  std::size_t shortest = SIZE_MAX;
  for (std::size_t k = 0; k < count; ++k) {
    states[k] = k == 0 ? file.state : static_cast<std::uint16_t>(a.line_start);
    bases[k] = static_cast<std::uint32_t>(starts[k] - part);
    shortest = std::min(shortest, static_cast<std::size_t>(starts[k + 1] - starts[k]));
  }
  // Together as far as the shortest goes, then each to its end.
  const unsigned char* from[STREAMS];
  for (std::size_t k = 0; k < count; ++k) from[k] = starts[k];
  if (count == STREAMS) {
    std::uint16_t ends[STREAMS] = {states[0], states[1], states[2], states[3]};
    const unsigned met = read_stretches(a, from, shortest, ends);
    for (std::size_t k = 0; k < count; ++k) {
      if ((met >> k & 1) != 0)
        read_stretch(a, from[k], from[k] + shortest, states[k], counts[k], bases[k], part);
      states[k] = ends[k];
      from[k] += shortest;
    }
  }
  for (std::size_t k = 0; k < count; ++k)
    states[k] = read_stretch(a, from[k], starts[k + 1], states[k], counts[k], bases[k], part);
  file.state = states[count - 1];
  for (std::size_t k = 0; k < count; ++k)
    for (std::uint32_t i = 0; i < counts[k]; ++i) {
      const Found& f = found[bases[k] + i];
      take_event(static_cast<Event>(a.events[(f.state - EVENT_ROWS) / a.class_count]), part + f.at);
      // Read as UTF-8, a file with UTF-8 letters needs nothing more.
      if (file.utf8 && file.utf8_letters) return;
    }
}

void write_warning(std::string& out, unsigned long long line, const char* text) {
  char head[64];
  std::snprintf(head, sizeof head, ":%llu: warning: ", line);
  out += "diaset: ";
  out += file.name;
  out += head;
  out += text;
  out += '\n';
}

} // namespace

void start_warnings(const char* name, bool utf8) {
  file.name = name;
  file.automaton = utf8 ? &UTF8_AUTOMATON : &VIQR_AUTOMATON;
  file.state = static_cast<std::uint16_t>(file.automaton->line_start);
  file.utf8 = utf8;
  file.lines_before = file.lines = 0;
  file.block = file.counted = nullptr;
  file.history_size = 0;
  file.held_count = file.held_escapes = 0;
  file.others = file.escapes = 0;
  file.utf8_letters = file.viqr_word = false;
  input.before_refill = block_ends;
}

void block_ends() {
  const unsigned char* const block = input.start;
  const auto size = static_cast<std::size_t>(input.end - input.start);
  // The block is read once: the filter may ask for more after the input's end.
  input.start = input.pos = input.end;
  if (size == 0 || (file.utf8 && file.utf8_letters)) return;
  file.block = file.counted = block;
  file.lines = 0;
  for (std::size_t done = 0; done < size; done += PART)
    read_part(block + done, std::min(PART, size - done));
  file.lines_before += file.lines + count_lines(file.counted, block + size);
  // The last bytes, for the next block's warnings to quote.
  const std::size_t keep = std::min(size, sizeof file.history);
  const std::size_t kept = std::min(file.history_size, sizeof file.history - keep);
  std::memmove(file.history, file.history + file.history_size - kept, kept);
  std::memcpy(file.history + kept, block + size - keep, keep);
  file.history_size = kept + keep;
  file.block = nullptr;
}

void finish_warnings() {
  input.before_refill = nullptr;
  std::string out;
  const bool utf8_read_as_viqr = !file.utf8 && file.utf8_letters;
  if (utf8_read_as_viqr)
    write_warning(out, file.utf8_line,
                  "this reads as UTF-8 Vietnamese, not VIQR; read UTF-8 input with diaset -u");
  if (file.utf8 && file.viqr_word && !file.utf8_letters)
    write_warning(out, file.viqr.line, file.viqr.text);
  unsigned said = 0;
  for (unsigned i = 0; i < file.held_count && said < WARNING_LIMIT; ++i) {
    const Held& h = file.held[i];
    if (h.escape && utf8_read_as_viqr) continue;
    write_warning(out, h.line, h.text);
    ++said;
  }
  const unsigned long long all = file.others + (utf8_read_as_viqr ? 0 : file.escapes);
  if (all > said) {
    char text[120];
    std::snprintf(text, sizeof text, "diaset: %s: warning: %llu more warnings left unsaid\n",
                  file.name, all - said);
    out += text;
  }
  if (out.empty()) return;
  drain_output();
  warning_writer(out.data(), out.size());
}

} // namespace diaset
