// The syllables written without marks, as the syllable model spells them.
#include "syllable/syllable.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Whether the word automaton reads the text as a run of syllables.
bool read_as_syllables(const diaset::WordAutomaton& a, const std::string& text) {
  std::size_t state = 1;
  for (const char c : text) {
    const auto symbol = diaset::WORD_SYMBOL[static_cast<unsigned char>(c)];
    if (symbol < 0) return false;
    state = a.next[state * diaset::WORD_SYMBOLS + static_cast<std::size_t>(symbol)];
  }
  return (a.ends[state] & diaset::Syllables) != 0;
}

TEST(UnmarkedSyllables, AreSyllablesInPlainSmallLetters) {
  const std::vector<std::string> syllables = diaset::unmarked_syllables();
  const diaset::WordAutomaton a = diaset::build_word_automaton();
  EXPECT_TRUE(std::is_sorted(syllables.begin(), syllables.end()));
  EXPECT_EQ(std::adjacent_find(syllables.begin(), syllables.end()), syllables.end());
  for (const std::string& s : syllables) {
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << s;
    EXPECT_EQ(s.find("dd"), std::string::npos) << s;
    EXPECT_TRUE(read_as_syllables(a, s)) << s;
  }
  // Initials that take only some rhymes, rhymes that must end in a consonant, the longest.
  struct Case {
    std::string text;
    bool listed;
  };
  const Case cases[] = {
      {"a", true},       {"nghinh", true}, {"giang", true},  {"quyen", true},   {"nguyen", true},
      {"ngoang", true},  {"ke", true},     {"ngha", false},  {"ghe", true},     {"gha", false},
      {"ie", false},     {"yen", true},    {"ye", false},    {"latinh", false}, {"ddi", false},
      {"banana", false}, {"the", true},    {"ching", false}, {"quynh", true},   {"quyt", true},
      {"tynh", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::binary_search(syllables.begin(), syllables.end(), c.text), c.listed) << c.text;
}

} // namespace
