// The word list's warnings: the syllables that a sentence's full stop or question mark was read
// as the tone of, looked up in the list.
#include "warn/file_warnings.hpp"

#include "letters/letters.hpp"
#include "syllable/syllable.hpp"
#include "warn/words.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

namespace diaset::warnings {

namespace {

// The word list's part: a word whose last vowel took a full stop or a question mark as its tone,
// before a space, a line's end or the file's end, whose syllable the list does not have, as
// "ddi." ("đị"). A full stop or a question mark after a vowel is common in real text ("Ho.",
// "dde^?"), so each is looked at here as cheaply as can be, and only one the list lacks is read
// for the rest: that the filter took it as a tone, outside troff's comments and escapes, and
// that the automaton did not warn of the word already.

bool is_stop(int b) { return b == '.' || b == '?'; }

// What each byte is to a syllable, looked at backwards from its tone.
enum Part : std::uint8_t { VowelPart = 1, ModifierPart = 2, ConsonantPart = 4 };
constexpr std::array<std::uint8_t, 256> byte_parts() {
  std::array<std::uint8_t, 256> parts{};
  for (int c = 'a'; c <= 'z'; ++c) {
    parts[static_cast<std::size_t>(c)] = ConsonantPart;
    parts[static_cast<std::size_t>(c - 0x20)] = ConsonantPart;
  }
  for (const char c : VOWELS) parts[static_cast<unsigned char>(c)] = VowelPart;
  for (const char c : MODIFIERS) parts[static_cast<unsigned char>(c)] = ModifierPart;
  return parts;
}
constexpr std::array<std::uint8_t, 256> BYTE_PARTS = byte_parts();

int part_of(int b) { return b < 0 ? 0 : BYTE_PARTS[static_cast<std::size_t>(b)]; }
bool is_vowel(int b) { return part_of(b) == VowelPart; }

// Whether the input's backslash protects the byte at a place: an odd number of them before it,
// counted within the bytes kept before every block, for the same answer wherever it ends.
bool protected_by_backslash(const unsigned char* at) {
  std::ptrdiff_t backslashes = 0;
  while (backslashes < 16 && byte_at(at - 1 - backslashes) == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

// Whether the filter takes the byte at a place, a full stop or question mark, as a vowel's tone.
bool taken_as_tone(const unsigned char* stop) {
  int vowel = byte_at(stop - 1);
  const unsigned char* at = stop - 1;
  if (vowel > 0 && MODIFIERS.find(static_cast<char>(vowel)) != std::string_view::npos) {
    if (letter_of(byte_at(stop - 2), vowel, 0) < 0) return false;
    vowel = byte_at(--at);
  }
  // A vowel the input's backslash protects is itself, and takes no mark.
  return is_vowel(vowel) && !protected_by_backslash(at);
}

// Whether a troff comment starts at a byte: its " or #, after a doubled backslash.
bool comment_at(const unsigned char* at) {
  return (*at == '"' || *at == '#') && byte_at(at - 1) == '\\' && byte_at(at - 2) == '\\';
}

// Whether a place in the block at hand is in a troff comment, which runs to the line's end.
// What was found for the last place asked about is kept, so that the places of a long line are
// read once.
bool in_comment(const unsigned char* start) {
  const unsigned char* at = start - 1;
  const bool kept = file.asked >= file.offset && file.asked <= offset_of(start);
  const unsigned char* const known =
      kept ? file.block + static_cast<std::ptrdiff_t>(file.asked - file.offset) : nullptr;
  bool found = false;
  for (;; --at) {
    if (known != nullptr && at < known) {
      found = file.commented;
      break;
    }
    if (at < file.block) {
      found = file.in_comment;
      break;
    }
    if (*at == '\n') break;
    if (comment_at(at)) {
      found = true;
      break;
    }
  }
  file.asked = offset_of(start);
  file.commented = found;
  return found;
}

// The initials of consonants alone, by their numbers in a syllable's (words.hpp): looked up for
// many words of a text.
constexpr std::array<bool, 1 << 15> INITIAL_CODES = [] {
  std::array<bool, 1 << 15> codes{};
  for (const Initial& i : INITIALS)
    if (!i.spelling.empty() && i.spelling.find_first_of(VOWELS) == std::string_view::npos) {
      std::size_t code = 0;
      for (const char c : i.spelling)
        code = code << 5 | SYLLABLE_CODES[static_cast<unsigned char>(c)];
      codes[code] = true;
    }
  return codes;
}();

} // namespace

// Whether the line that the block at hand ends in has a comment so far.
bool ends_in_comment(const unsigned char* block, std::size_t size) {
  for (const unsigned char* at = block + size; at-- > block;) {
    if (*at == '\n') return false;
    if (comment_at(at)) return true;
  }
  return file.in_comment;
}

namespace {

// The letters and modifiers of the syllable that a full stop or question mark ends, as its tone,
// where the list lacks it; 0 where it has it, or they are no syllable of the list's. The syllable
// is read in the MOST bytes before the stop, at once, into a window, the byte before the stop
// first: its parts and its number are found there with no branch.
unsigned unlisted_letters(const unsigned char* stop) {
  // The last syllable: its vowels, with their modifiers, and the consonants before them; a run
  // of letters of MOST bytes or more is no syllable.
  constexpr std::size_t MOST = 15;
  // The bytes before the stop, backwards, 0 where none is kept; and room for the three
  // consonants of an initial read past the run's end.
  unsigned char window[MOST + 3] = {};
  if (stop - file.block >= static_cast<std::ptrdiff_t>(MOST)) {
    for (std::size_t i = 0; i < MOST; ++i) window[i] = stop[-1 - static_cast<std::ptrdiff_t>(i)];
  } else {
    for (std::size_t i = 0; i < MOST; ++i)
      window[i] = static_cast<unsigned char>(
          std::max(0, byte_at(stop - 1 - static_cast<std::ptrdiff_t>(i))));
  }
  std::uint32_t bearers = 0, consonants = 0;
  std::uint64_t codes = 0; // of the first SYLLABLE_MOST bytes, the byte before the stop lowest
  for (std::size_t i = 0; i < MOST; ++i) {
    const std::uint8_t part = BYTE_PARTS[window[i]];
    bearers |= static_cast<std::uint32_t>((part & (VowelPart | ModifierPart)) != 0) << i;
    consonants |= static_cast<std::uint32_t>(part == ConsonantPart) << i;
    if (i < SYLLABLE_MOST) codes |= std::uint64_t{SYLLABLE_CODES[window[i]]} << (5 * i);
  }
  const auto vowels = static_cast<unsigned>(std::countr_one(bearers));
  const auto run = static_cast<unsigned>(std::countr_one(consonants >> vowels));
  // The initial: the longest of the last three consonants before the vowels that is one (in
  // "\\fBddi.", the B is the name of troff's font). A vowel alone, as a letter is named or shown
  // (e?, a^.), is no word's slip.
  const std::size_t three = std::size_t{SYLLABLE_CODES[window[vowels + 2]]} << 10 |
                            std::size_t{SYLLABLE_CODES[window[vowels + 1]]} << 5 |
                            SYLLABLE_CODES[window[vowels]];
  const bool of_three = run >= 3 && INITIAL_CODES[three],
             of_two = run >= 2 && INITIAL_CODES[three & 0x3FF],
             of_one = run >= 1 && INITIAL_CODES[three & 0x1F];
  const unsigned initial = of_three ? 3 : of_two ? 2 : of_one ? 1 : 0;
  const unsigned count = vowels + initial;
  // A syllable longer than any of the list's is not looked up.
  if (vowels + run >= MOST || initial == 0 || count > SYLLABLE_MOST) return 0;
  const std::uint64_t letters = codes & ((std::uint64_t{1} << (5 * count)) - 1);
  return word_list_has(letters, count, SYLLABLE_CODES[static_cast<unsigned char>(byte_at(stop))])
             ? 0
             : count;
}

// The bytes that end at a stop and hold the syllable it may be the tone of, up to 7 of them, after
// the stop, as one number: for a stop after at least WORD_BYTES of the block, which reads them;
// 0 where a longer run of them ends at it. They are the bytes from the lowest of the letters and
// modifiers up, a test of a few steps for all eight bytes at once that takes in some bytes of no
// syllable too; as a key they do as well, since where fewer than eight of them end at the stop,
// the byte before them is no letter or modifier, and what the list says of the stop's syllable is
// said by them alone. In real text a space comes before most words. The eight bytes before the
// stop are read as one number, the one before the stop highest, and each byte's top bit says
// whether it is in the run.
constexpr unsigned WORD_BYTES = 8;
constexpr std::uint64_t EACH = 0x0101010101010101u; // times a byte: that byte in each place
constexpr std::uint64_t TOPS = 0x80 * EACH, LOWS = 0x7F * EACH;
constexpr unsigned char RUN_FIRST = '(';
static_assert(RUN_FIRST <= 'A' &&
                  std::ranges::all_of(MODIFIERS, [](char c) { return c >= RUN_FIRST; }),
              "the run takes in every letter and modifier");

inline std::uint64_t run_before(const unsigned char* stop) {
  std::uint64_t bytes;
  std::memcpy(&bytes, stop - WORD_BYTES, sizeof bytes);
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  // A byte's low seven bits from RUN_FIRST up carry into its top bit, which a byte from 0x80 has.
  const std::uint64_t in_run = (((bytes & LOWS) + (0x80 - RUN_FIRST) * EACH) | bytes) & TOPS;
  const auto size = static_cast<unsigned>(std::countl_one(in_run | LOWS)) / 8;
  if (size == WORD_BYTES) return 0;
  const std::uint64_t run = size == 0 ? 0 : bytes >> (64 - 8 * size);
  return run | std::uint64_t{*stop} << 56;
}

} // namespace

// Looks at a full stop or question mark that a space, a line's end or the file's end follows,
// and warns of the syllable it ends where the list lacks it; returns whether the list has it, or
// it is none, which the bytes before the stop alone say.
[[gnu::noinline]] bool look_up_syllable(const unsigned char* stop) {
  const unsigned count = unlisted_letters(stop);
  if (count == 0) return true;
  if (!taken_as_tone(stop)) return false;
  // Each warning the automaton gave is at a byte of the word or the one after it.
  const std::string word = word_before(stop + 1);
  const auto event =
      std::lower_bound(file.events.begin(), file.events.end(), offset_of(stop + 1 - word.size()));
  if (event != file.events.end() && *event <= offset_of(stop + 1)) return false;
  const unsigned char* const from = stop - count;
  if (in_comment(from) || protected_by_backslash(from) || passed_over(stop)) return false;
  if (file.found[Unattested]++ < WARNING_LIMIT)
    hold(line_of(stop), offset_of(stop + 1), false,
         stop_text(bytes_from(from, stop + 1), (std::string("a syllable that the word list ") +
                                                word_list_name() + " does not have")
                                                   .c_str()));
  return false;
}

namespace {

// The same, for a stop of the block at hand: common in real text ("Ho.", "dde^?"), and most
// often after a word met before, known from its bytes alone.
inline void look_up(const unsigned char* stop, KnownRuns& known_runs) {
  if (stop - file.block < static_cast<std::ptrdiff_t>(WORD_BYTES)) [[unlikely]] {
    look_up_syllable(stop);
    return;
  }
  const std::uint64_t run = run_before(stop);
  std::uint64_t& known = known_runs[(run * 0x9E3779B97F4A7C15u) >> (64 - KNOWN_BITS)];
  if (run != 0 && known == run) return;
  if (look_up_syllable(stop) && run != 0) known = run;
}

// The bytes a sentence's stop may have been read as the tone of: the vowels, either case, and
// the modifiers.
constexpr std::array<bool, 256> TONE_BEARERS = [] {
  std::array<bool, 256> bearers{};
  for (const std::string_view set : {VOWELS, MODIFIERS})
    for (const char c : set) bearers[static_cast<unsigned char>(c)] = true;
  return bearers;
}();

} // namespace

// Whether a vowel or a modifier, a full stop or a question mark, and a space or a newline
// follow each other, as the kernels map them a chunk at a time; with no branch on the bytes, as
// the plain kernel asks it of each.
bool stop_after_vowel(int before, int stop, int after) {
  return before >= 0 && (static_cast<unsigned>(TONE_BEARERS[static_cast<std::size_t>(before)]) &
                         static_cast<unsigned>(stop == '.' || stop == '?') &
                         static_cast<unsigned>(after == ' ' || after == '\n')) != 0;
}

// Finds, in the block at hand, each full stop or question mark after a vowel or a modifier and
// before a space or a line's end; one that ends the block is looked at with the next block's
// first byte.
void find_unattested(const unsigned char* block, std::size_t size) {
  if (file.stop_at_end && stop_after_vowel(byte_at(block - 2), byte_at(block - 1), block[0]))
    look_up_syllable(block - 1);
  file.stop_at_end = is_stop(block[size - 1]);
  if (size >= 2 && stop_after_vowel(byte_at(block - 1), block[0], block[1]))
    look_up_syllable(block);
  // The kernel maps whole chunks from the first boundary of a chunk in memory after the first
  // byte, so that its loads of the chunks' bytes cross none, up to the byte before the last,
  // whose place reads the byte after it; the bytes around them are read a byte at a time.
  KnownRuns& known = word_list_known_runs();
  std::size_t i = 1;
  const std::size_t aligned =
      std::min(size, CHUNK - reinterpret_cast<std::uintptr_t>(block) % CHUNK);
  for (; i < aligned && i + 1 < size; ++i)
    if (stop_after_vowel(block[i - 1], block[i], block[i + 1])) look_up(block + i, known);
  constexpr std::size_t MAPPED = 64;
  std::uint32_t places[MAPPED * CHUNK + PLACES_AFTER];
  while (kernel->map_stops != nullptr && i + CHUNK < size) {
    const std::size_t chunks = std::min(MAPPED, (size - 1 - i) / CHUNK);
    const std::size_t count = kernel->map_stops(block + i, chunks, places);
    for (std::size_t k = 0; k < count; ++k) look_up(block + i + places[k], known);
    i += chunks * CHUNK;
  }
  for (; i + 1 < size; ++i)
    if (stop_after_vowel(block[i - 1], block[i], block[i + 1])) look_up(block + i, known);
}

} // namespace diaset::warnings
