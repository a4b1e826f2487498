// UTF-8: which bytes are well formed, and which characters are Vietnamese letters of the table,
// precomposed in part or in whole, and which combining characters are their marks, derived from
// the letter table.
#pragma once

#include "letters/letters.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace diaset {

// The combining marks, each with the input's mark byte for it: the tones (U+0340 and U+0341 are
// old spellings of the grave and the acute) and the modifiers.
struct CombiningMark {
  char32_t code;
  char mark;
};

inline constexpr CombiningMark COMBINING_MARKS[] = {
    {0x0300, '`'}, {0x0301, '\''}, {0x0303, '~'}, {0x0309, '?'}, {0x0323, '.'},
    {0x0340, '`'}, {0x0341, '\''}, {0x0302, '^'}, {0x0306, '('}, {0x031B, '+'},
};

// Every combining mark is two bytes, 0xCC or 0xCD and a continuation byte: the mark byte for
// each such pair, indexed by the lead's low bit and the continuation's low six bits; 0 for none.
using MarkPairs = std::array<char, 128>;

constexpr MarkPairs mark_pairs() {
  MarkPairs marks{};
  for (const CombiningMark& m : COMBINING_MARKS) marks[(m.code - 0x300) & 0x7F] = m.mark;
  return marks;
}

inline constexpr MarkPairs MARK_PAIRS = mark_pairs();

// The mark byte for a lead and a second byte, or 0 if they are not a combining mark of ours.
constexpr char combining_mark(int lead, int second) {
  if ((lead != 0xCC && lead != 0xCD) || second < 0x80 || second > 0xBF) return 0;
  return MARK_PAIRS[static_cast<std::size_t>(((lead & 1) << 6) | (second & 0x3F))];
}

// The letters by code point: those below U+0200 and those from U+1EA0, the two blocks they are
// in; -1 for any other character.
inline constexpr char32_t LOW_LETTERS = 0x200;
inline constexpr char32_t HIGH_LETTERS = 0x1EA0;

struct LetterCodes {
  std::array<std::int16_t, LOW_LETTERS> low;
  std::array<std::int16_t, 0x60> high;
};

constexpr LetterCodes letter_codes() {
  LetterCodes codes{};
  codes.low.fill(-1);
  codes.high.fill(-1);
  for (std::size_t i = 0; i < LETTER_COUNT; ++i) {
    const char32_t code = LETTERS[i].code;
    if (code < LOW_LETTERS)
      codes.low[code] = static_cast<std::int16_t>(i);
    else
      codes.high[code - HIGH_LETTERS] = static_cast<std::int16_t>(i);
  }
  return codes;
}

inline constexpr LetterCodes LETTER_CODES = letter_codes();

constexpr int letter_of_code(char32_t code) {
  if (code < LOW_LETTERS) return LETTER_CODES.low[code];
  if (code >= HIGH_LETTERS && code < HIGH_LETTERS + 0x60)
    return LETTER_CODES.high[code - HIGH_LETTERS];
  return -1;
}

// Well-formed UTF-8, by lead byte: the length of the character it starts (0 for a byte that
// starts none), and the range of the byte after it, which rules out overlong forms, surrogates
// and code points past U+10FFFF; the bytes after that are any continuation byte.
struct LeadRule {
  unsigned char length, low, high;
};

constexpr std::array<LeadRule, 256> lead_rules() {
  std::array<LeadRule, 256> rules{};
  for (std::size_t lead = 0xC2; lead <= 0xDF; ++lead) rules[lead] = {2, 0x80, 0xBF};
  for (std::size_t lead = 0xE0; lead <= 0xEF; ++lead) rules[lead] = {3, 0x80, 0xBF};
  for (std::size_t lead = 0xF0; lead <= 0xF4; ++lead) rules[lead] = {4, 0x80, 0xBF};
  rules[0xE0].low = 0xA0;
  rules[0xED].high = 0x9F;
  rules[0xF0].low = 0x90;
  rules[0xF4].high = 0x8F;
  return rules;
}

inline constexpr std::array<LeadRule, 256> LEAD_RULES = lead_rules();

// The bytes from which a character of more than one byte may start: those with their top two bits
// set, which a vector of bytes tests at once.
inline constexpr unsigned char LEADS = 0xC0;
static_assert(
    [] {
      for (std::size_t b = 0; b < LEADS; ++b)
        if (LEAD_RULES[b].length != 0) return false;
      return true;
    }(),
    "every character of more than one byte starts from LEADS");

// Whether a byte may stand at a place after a lead, the first such place numbered 1.
constexpr bool may_follow(const LeadRule& rule, int place, int byte) {
  return byte >= (place == 1 ? rule.low : 0x80) && byte <= (place == 1 ? rule.high : 0xBF);
}

// The code of a well-formed character's bytes.
constexpr char32_t code_of(const unsigned char* bytes, int length) {
  if (length == 1) return bytes[0];
  auto code = static_cast<char32_t>(bytes[0] & (0x7F >> length));
  for (int i = 1; i < length; ++i) code = code << 6 | (bytes[i] & 0x3Fu);
  return code;
}

// The character that some bytes start with, and its length; a length of 0 where they start
// none that is well formed.
struct Character {
  char32_t code;
  int length;
};

constexpr Character first_character(const unsigned char* bytes, std::size_t size) {
  if (size == 0) return {0, 0};
  if (bytes[0] < 0x80) return {bytes[0], 1};
  const LeadRule rule = LEAD_RULES[bytes[0]];
  if (rule.length == 0 || size < rule.length) return {0, 0};
  for (int i = 1; i < rule.length; ++i)
    if (!may_follow(rule, i, bytes[i])) return {0, 0};
  return {code_of(bytes, rule.length), rule.length};
}

// Appends a letter, or a mark, in UTF-8: each is from U+0080 and below U+10000.
inline void put_utf8(std::string& out, char32_t code) {
  if (code >= 0x800) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
  } else {
    out += static_cast<char>(0xC0 | code >> 6);
  }
  out += static_cast<char>(0x80 | (code & 0x3F));
}

// The first byte of a letter's or a mark's UTF-8, and the second of one of three bytes.
constexpr int lead_of(char32_t code) {
  return static_cast<int>(code >= 0x800 ? 0xE0 | code >> 12 : 0xC0 | code >> 6);
}
constexpr int second_of(char32_t code) { return static_cast<int>(0x80 | (code >> 6 & 0x3F)); }

// The bytes the letters' UTF-8 starts with, from the letter table and the combining marks: the
// leads of the precomposed letters of two bytes, a run; the one lead of those of three, and
// the run of their second bytes; the leads of the combining marks, a run.
struct ByteRun {
  int first = 0x100, last = -1;
  constexpr void add(int byte) {
    first = byte < first ? byte : first;
    last = byte > last ? byte : last;
  }
  constexpr bool holds(int byte) const { return byte >= first && byte <= last; }
};

struct LetterLeads {
  ByteRun two;          // a precomposed letter of two bytes
  ByteRun three;        // one of three
  ByteRun three_second; // the second byte of one of three
  ByteRun mark;         // a combining mark
};

constexpr LetterLeads letter_leads() {
  LetterLeads leads;
  for (const Letter& letter : LETTERS) {
    if (letter.code < 0x80) continue;
    if (letter.code < 0x800) {
      leads.two.add(lead_of(letter.code));
    } else {
      leads.three.add(lead_of(letter.code));
      leads.three_second.add(second_of(letter.code));
    }
  }
  for (const CombiningMark& m : COMBINING_MARKS) leads.mark.add(lead_of(m.code));
  return leads;
}

inline constexpr LetterLeads LETTER_LEADS = letter_leads();

// What the readers of the letters' bytes take for granted: every letter of three bytes has one
// lead, and the second bytes of those, like the marks' leads, are a pair that differ in the low
// bit alone, so that a byte is one of them where it is the last with its low bit set.
static_assert(LETTER_LEADS.three.first == LETTER_LEADS.three.last);
static_assert((LETTER_LEADS.three_second.first | 1) == LETTER_LEADS.three_second.last &&
              (LETTER_LEADS.three_second.first & 1) == 0);
static_assert((LETTER_LEADS.mark.first | 1) == LETTER_LEADS.mark.last &&
              (LETTER_LEADS.mark.first & 1) == 0);
static_assert(LETTER_LEADS.two.first == 0xC3 && LETTER_LEADS.two.last == 0xC6 &&
              LETTER_LEADS.three.first == 0xE1 && LETTER_LEADS.three_second.first == 0xBA &&
              LETTER_LEADS.mark.first == 0xCC);

static_assert(combining_mark(0xCC, 0x81) == '\'' && combining_mark(0xCD, 0x80) == '`' &&
              combining_mark(0xCC, 0x9B) == '+' && combining_mark(0xCC, 0x88) == 0);
static_assert(letter_of_code(0x1EC7) >= 0 && letter_of_code(0x00E4) == -1);

} // namespace diaset
