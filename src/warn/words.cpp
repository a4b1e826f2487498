#include "warn/words.hpp"

#include "letters/letters.hpp"
#include "utf8/utf8.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace diaset {

namespace {

constexpr const char* WORD_LIST = DIASET_WORD_LIST;

bool tried = false;
std::string name;
// The syllables, in a table of a power of two slots, each at its number's hash or after it;
// zero marks an empty slot. Looked up for many words of a text, it is kept at most half full.
std::vector<std::uint64_t> slots;
std::size_t syllable_count = 0;

std::size_t slot_of(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 40) & (slots.size() - 1);
}

// Each byte's code in a syllable's number: a small letter or a modifier from 1, a tone from 32
// (its place in TONES, plus one, times 32); 0 for any other.
constexpr std::array<std::uint8_t, 256> byte_codes() {
  std::array<std::uint8_t, 256> codes{};
  constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz^+(";
  for (std::size_t i = 0; i < letters.size(); ++i) {
    codes[static_cast<unsigned char>(letters[i])] = static_cast<std::uint8_t>(i + 1);
    if (letters[i] >= 'a')
      codes[static_cast<unsigned char>(letters[i] - 0x20)] = static_cast<std::uint8_t>(i + 1);
  }
  for (std::size_t t = 0; t < TONES.size(); ++t)
    codes[static_cast<unsigned char>(TONES[t])] = static_cast<std::uint8_t>((t + 1) * 32);
  return codes;
}
constexpr std::array<std::uint8_t, 256> BYTE_CODES = byte_codes();

// A syllable as a number: five bits for each small letter or modifier, in order, and the tone
// in the lowest three; zero where it does not fit, which no syllable of the list is.
struct Packer {
  std::uint64_t bits = 0;
  unsigned count = 0, tone = 0;
  bool fits = true;

  void letter(char c) {
    const std::uint8_t code = BYTE_CODES[static_cast<unsigned char>(c)];
    if (code == 0 || code >= 32 || count == 12) {
      fits = false;
      return;
    }
    bits = bits << 5 | code;
    ++count;
  }
  void add(const Letter& l) {
    letter(static_cast<char>(l.base | 0x20));
    if (l.modifier == '-')
      letter(static_cast<char>(l.base | 0x20));
    else if (l.modifier != 0)
      letter(l.modifier);
    if (l.tone != 0) tone = static_cast<unsigned>(TONES.find(l.tone) + 1);
  }
  std::uint64_t key() const { return fits && count > 0 ? bits << 3 | tone : 0; }

  // Whether it is a syllable that a full stop or a question mark may end, as the tone on its
  // last vowel: the only ones looked up.
  bool ends_in_stop() const {
    constexpr std::uint64_t vowels = 1u << 1 | 1u << 5 | 1u << 9 | 1u << 15 | 1u << 21 | 1u << 25 |
                                     1u << 27 | 1u << 28 | 1u << 29; // a e i o u y ^ + (
    return (tone == 5 || tone == 3) && count > 0 && ((vowels >> (bits & 31)) & 1) != 0;
  }
};

// A line of the list, in UTF-8: its syllable's number, or zero for a word that is not one
// Vietnamese syllable in precomposed letters that a full stop or question mark may end.
std::uint64_t key_of_line(std::string_view line) {
  Packer p;
  for (std::size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    if (b < 0x80) {
      if ((b | 0x20) < 'a' || (b | 0x20) > 'z') return 0;
      p.letter(static_cast<char>(b | 0x20));
      ++i;
      continue;
    }
    const Character c =
        first_character(reinterpret_cast<const unsigned char*>(line.data()) + i, line.size() - i);
    const int letter = c.length == 0 ? -1 : letter_of_code(c.code);
    if (letter < 0) return 0;
    p.add(LETTERS[static_cast<std::size_t>(letter)]);
    i += static_cast<std::size_t>(c.length);
  }
  return p.ends_in_stop() ? p.key() : 0;
}

} // namespace

std::string load_word_list() {
  if (tried) return {};
  tried = true;
  const char* named = std::getenv("DIASET_WORDS");
  name = named != nullptr ? named : WORD_LIST;
  if (name.empty()) return {};
  std::FILE* in = std::fopen(name.c_str(), "r");
  if (in == nullptr) {
    // The list is a suggestion: where it is not installed, the model alone is used, silently.
    if (named == nullptr) return {};
    return "cannot read the word list " + name + ": " + std::strerror(errno);
  }
  // The whole list at once, then a line at a time: a word, then flags after a slash. The
  // first line, a count, is no word.
  std::string text;
  char chunk[64 * 1024];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
    text.append(chunk, got);
  std::vector<std::uint64_t> keys;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = std::string_view(text).substr(at, end - at);
    if (const std::uint64_t key = key_of_line(line.substr(0, line.find('/')))) keys.push_back(key);
    at = end + 1;
  }
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) return "cannot read the word list " + name + ": " + std::strerror(EIO);
  slots.assign(std::bit_ceil(2 * keys.size() + 1), 0);
  for (const std::uint64_t key : keys) {
    std::size_t at = slot_of(key);
    while (slots[at] != 0 && slots[at] != key) at = (at + 1) & (slots.size() - 1);
    syllable_count += slots[at] == 0 ? 1 : 0;
    slots[at] = key;
  }
  return {};
}

bool have_word_list() { return syllable_count > 0; }

const char* word_list_name() { return name.c_str(); }

bool word_list_has(std::string_view viqr) {
  if (slots.empty() || viqr.empty() || viqr.size() > 13) return true;
  std::uint64_t bits = 0;
  unsigned tone = 0, count = 0;
  for (const char c : viqr) {
    const std::uint8_t code = BYTE_CODES[static_cast<unsigned char>(c)];
    if (code == 0) return true;
    if (code >= 32) {
      tone = code / 32u;
    } else {
      bits = bits << 5 | code;
      ++count;
    }
  }
  if (count > 12) return true;
  const std::uint64_t key = bits << 3 | tone;
  for (std::size_t at = slot_of(key);; at = (at + 1) & (slots.size() - 1)) {
    if (slots[at] == key) return true;
    if (slots[at] == 0) return false;
  }
}

} // namespace diaset
