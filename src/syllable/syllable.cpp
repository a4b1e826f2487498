#include "syllable/syllable.hpp"

#include "automaton/partition.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace diaset {

namespace {

// The tones that are no punctuation, and so are a slip after a final consonant.
constexpr std::string_view FINAL_TONES = "'`~";
// The tones that double as a sentence's end.
constexpr std::string_view SENTENCE_ENDS = ".?";

// A nondeterministic automaton: tries of the spellings, joined by empty moves.
struct Nfa {
  struct Node {
    std::array<int, WORD_SYMBOLS> next;
    std::vector<int> empty;
    std::uint8_t end = 0; // a word may end here: a WordEnd
  };
  std::vector<Node> nodes;

  int add() {
    Node node;
    node.next.fill(-1);
    nodes.push_back(node);
    return static_cast<int>(nodes.size()) - 1;
  }

  // Follows or makes the path that spells the text from a node; returns where it ends.
  int spell(int from, std::string_view text) {
    for (const char c : text) {
      const auto s = static_cast<std::size_t>(WORD_SYMBOL[static_cast<unsigned char>(c)]);
      if (nodes[static_cast<std::size_t>(from)].next[s] < 0) {
        const int made = add();
        nodes[static_cast<std::size_t>(from)].next[s] = made;
      }
      from = nodes[static_cast<std::size_t>(from)].next[s];
    }
    return from;
  }
};

// The finals a rhyme takes, "" for none.
std::vector<std::string_view> finals_of(const Rhyme& rhyme) {
  std::vector<std::string_view> finals{""};
  for (std::size_t at = 0; at < rhyme.finals.size();) {
    const std::size_t space = std::min(rhyme.finals.find(' ', at), rhyme.finals.size());
    const std::string_view word = rhyme.finals.substr(at, space - at);
    if (word == "-")
      finals.erase(finals.begin());
    else
      finals.push_back(word);
    at = space + 1;
  }
  return finals;
}

// A rhyme's vowels with a tone at the given one of its places (-1: none).
std::string toned(std::string_view vowels, int tone_place, char tone) {
  std::string text;
  int place = 0;
  for (const char c : vowels)
    if (c != '*')
      text += c;
    else if (place++ == tone_place)
      text += tone;
  return text;
}

// Each spelling of a rhyme: its vowels, toned or not, and one of its finals.
std::vector<std::string> spellings_of(const Rhyme& rhyme) {
  std::vector<std::string> vowels{toned(rhyme.vowels, -1, 0)};
  const auto places = std::count(rhyme.vowels.begin(), rhyme.vowels.end(), '*');
  for (int place = 0; place < places; ++place)
    for (const char tone : TONES) vowels.push_back(toned(rhyme.vowels, place, tone));
  std::vector<std::string> spellings;
  for (const std::string& v : vowels)
    for (const std::string_view final : finals_of(rhyme))
      spellings.push_back(v + std::string(final));
  return spellings;
}

bool is_vowel(char c) { return VOWELS.find(c) != std::string_view::npos; }

bool takes(Takes t, std::string_view rhyme) {
  const char first = rhyme[0];
  const std::size_t second = rhyme.find_first_not_of(TONES, 1);
  const bool y_with_final =
      first == 'y' && second != std::string_view::npos && !is_vowel(rhyme[second]);
  if (y_with_final) return t == Takes::Qu;
  switch (t) {
  case Takes::Any: return true;
  case Takes::Back: return first != 'e' && first != 'i' && first != 'y';
  case Takes::Front: return first == 'e' || first == 'i';
  // The i of gi before another vowel belongs to the initial (gia, giu): g and a rhyme that
  // starts with "ia" or "iu" are the same letters, with the tone's place read wrongly.
  case Takes::G:
    return first != 'e' && first != 'y' &&
           !(first == 'i' && second != std::string_view::npos && is_vowel(rhyme[second]));
  case Takes::Gi: return first != 'i';
  case Takes::Qu: return first != 'u';
  }
  return false;
}

// The syllables as an automaton: from the start, an initial, then a rhyme the initial takes,
// then the end, and from the end back to the start for the next syllable.
struct Spelling {
  Nfa nfa;
  int word, native;
};

class SpellingBuilder {
public:
  Spelling build() {
    s_.word = s_.nfa.add();
    s_.native = s_.nfa.add();
    end_ = s_.nfa.add();
    node(end_).end = Syllables;
    final_toned_ = s_.nfa.add();
    node(final_toned_).end = ToneAfterFinal;
    misplaced_ = s_.nfa.add();
    node(misplaced_).end = MisplacedStop;
    for (const Takes t : {Takes::Any, Takes::Back, Takes::Front, Takes::G, Takes::Gi, Takes::Qu})
      rhyme_roots_[t] = rhymes([t](const std::string& text) { return takes(t, text); });
    initials(s_.native, rhyme_roots_[Takes::Any]);
    node(end_).empty.push_back(s_.native);
    abbreviations();
    return std::move(s_);
  }

private:
  Spelling s_;
  int end_ = 0, final_toned_ = 0, misplaced_ = 0;
  std::map<Takes, int> rhyme_roots_;

  Nfa::Node& node(int n) { return s_.nfa.nodes[static_cast<std::size_t>(n)]; }

  // A trie of the rhymes' spellings that pass a test; returns its root.
  template <typename Test> int rhymes(const Test& test) {
    const int root = s_.nfa.add();
    for (const Rhyme& rhyme : RHYMES)
      for (const std::string& text : spellings_of(rhyme)) {
        if (!test(text)) continue;
        const int leaf = s_.nfa.spell(root, text);
        node(leaf).empty.push_back(end_);
        // A tone typed after the final consonant of a syllable that has none.
        if (text.find_first_of(TONES) == std::string::npos && !is_vowel(text.back()))
          for (const char tone : FINAL_TONES)
            node(s_.nfa.spell(leaf, std::string(1, tone))).empty.push_back(final_toned_);
      }
    // A full stop or a question mark read as a tone where the rhyme has none, after the vowels
    // of the syllable so far: nhau. reads so, though nha and u. spell two syllables.
    for (const Rhyme& rhyme : RHYMES) {
      const std::string vowels = toned(rhyme.vowels, -1, 0);
      if (!test(vowels)) continue;
      for (std::size_t size = 2; size <= vowels.size(); ++size) {
        if (tone_ends_run(vowels.substr(0, size))) continue;
        const int stop = s_.nfa.add();
        for (const char tone : SENTENCE_ENDS)
          node(s_.nfa.spell(stop, std::string(1, tone))).empty.push_back(misplaced_);
        node(s_.nfa.spell(root, vowels.substr(0, size))).empty.push_back(stop);
      }
    }
    return root;
  }

  // The initials from a node, each to the rhymes it takes; none, to the rhymes given.
  void initials(int from, int no_initial) {
    for (const Initial& initial : INITIALS) {
      const int at = s_.nfa.spell(from, initial.spelling);
      node(at).empty.push_back(initial.spelling.empty() ? no_initial : rhyme_roots_[initial.takes]);
    }
  }

  // A word starts with syllables, or with consonants as CONSONANTS says.
  void abbreviations() {
    const int one = s_.nfa.add(), more = s_.nfa.add();
    node(more).end = Syllables;
    node(one).end = Abbreviated;
    for (const std::string_view c : CONSONANTS)
      for (const auto& [from, to] : {std::pair{s_.word, one}, {one, more}, {more, more}})
        node(s_.nfa.spell(from, c)).empty.push_back(to);
    node(s_.nfa.spell(more, ABBREVIATION_D)).empty.push_back(more);
    node(s_.word).empty.push_back(s_.native);
    // The syllable after an abbreviating consonant has an initial of its own.
    for (const Initial& initial : INITIALS)
      if (!initial.spelling.empty())
        node(s_.nfa.spell(one, initial.spelling)).empty.push_back(rhyme_roots_[initial.takes]);
  }
};

Spelling spelling() { return SpellingBuilder().build(); }

// One syllable of a transliteration, whose initial the native spelling would not write before
// its rhyme, or a consonant alone.
Spelling loan_spelling() {
  Spelling s;
  s.word = s.nfa.add();
  const int end = s.nfa.add();
  s.nfa.nodes[static_cast<std::size_t>(end)].end = Loan;
  for (const Initial& initial : INITIALS) {
    if (std::find(std::begin(LOAN_INITIALS), std::end(LOAN_INITIALS), initial.spelling) ==
        std::end(LOAN_INITIALS))
      continue;
    const int root = s.nfa.add();
    s.nfa.nodes[static_cast<std::size_t>(s.nfa.spell(s.word, initial.spelling))].empty.push_back(
        root);
    for (const Rhyme& rhyme : RHYMES)
      for (const std::string& text : spellings_of(rhyme))
        if (!takes(initial.takes, text))
          s.nfa.nodes[static_cast<std::size_t>(s.nfa.spell(root, text))].empty.push_back(end);
  }
  for (const std::string_view c : CONSONANTS)
    s.nfa.nodes[static_cast<std::size_t>(s.nfa.spell(s.word, c))].empty.push_back(end);
  return s;
}

// A set of the automaton's nodes, sorted.
using Subset = std::vector<int>;

// Adds the nodes reached by empty moves.
void close(const Nfa& nfa, Subset& set) {
  for (std::size_t i = 0; i < set.size(); ++i)
    for (const int to : nfa.nodes[static_cast<std::size_t>(set[i])].empty)
      if (std::find(set.begin(), set.end(), to) == set.end()) set.push_back(to);
  std::sort(set.begin(), set.end());
}

// Merges states that no word tells apart. The dead state keeps block 0 and the start block 1,
// for the numbering below.
WordAutomaton minimized(const WordAutomaton& a) {
  std::vector<std::uint32_t> first(a.states);
  for (std::size_t s = 0; s < a.states; ++s) first[s] = s == 0 ? 0 : a.ends[s] + 1u;
  const std::vector<std::uint32_t> block =
      equivalent_states(std::move(first), WORD_SYMBOLS, [&a](std::size_t s, std::size_t c) {
        return a.next[s * WORD_SYMBOLS + c];
      });
  WordAutomaton m;
  m.states = *std::max_element(block.begin(), block.end()) + 1u;
  m.next.assign(m.states * WORD_SYMBOLS, 0);
  m.ends.assign(m.states, 0);
  for (std::size_t s = 0; s < a.states; ++s) {
    m.ends[block[s]] = a.ends[s];
    for (std::size_t c = 0; c < WORD_SYMBOLS; ++c)
      m.next[block[s] * WORD_SYMBOLS + c] =
          static_cast<std::uint16_t>(block[a.next[s * WORD_SYMBOLS + c]]);
  }
  return m;
}

} // namespace

bool tone_ends_run(std::string_view run) {
  return std::any_of(std::begin(RHYMES), std::end(RHYMES), [&](const Rhyme& rhyme) {
    return !rhyme.finals.starts_with('-') && rhyme.vowels.ends_with('*') &&
           toned(rhyme.vowels, -1, 0) == run;
  });
}

namespace {

WordAutomaton determinized(const Spelling& s) {
  const Nfa& nfa = s.nfa;
  std::map<Subset, std::uint16_t> ids;
  std::vector<Subset> sets;
  const auto id_of = [&](Subset set) {
    const auto [at, made] = ids.emplace(set, static_cast<std::uint16_t>(sets.size()));
    if (made) sets.push_back(std::move(set));
    return at->second;
  };
  id_of({});
  Subset start{s.word};
  close(nfa, start);
  id_of(start);
  WordAutomaton a;
  for (std::size_t done = 0; done < sets.size(); ++done) {
    std::uint8_t ends = 0;
    for (const int item : sets[done]) ends |= nfa.nodes[static_cast<std::size_t>(item)].end;
    a.ends.push_back(ends);
    for (std::size_t c = 0; c < WORD_SYMBOLS; ++c) {
      Subset next;
      for (const int item : sets[done]) {
        const int to = nfa.nodes[static_cast<std::size_t>(item)].next[c];
        if (to >= 0 && std::find(next.begin(), next.end(), to) == next.end()) next.push_back(to);
      }
      close(nfa, next);
      const std::uint16_t id = id_of(std::move(next));
      a.next.push_back(id);
    }
  }
  a.states = sets.size();
  return minimized(a);
}

} // namespace

WordAutomaton build_word_automaton() { return determinized(spelling()); }

WordAutomaton build_loan_automaton() { return determinized(loan_spelling()); }

} // namespace diaset

namespace diaset {

std::vector<std::string> unmarked_syllables() {
  std::vector<std::string> syllables;
  for (const Initial& initial : INITIALS) {
    if (initial.spelling == "dd") continue;
    for (const Rhyme& rhyme : RHYMES)
      for (const std::string_view final : finals_of(rhyme)) {
        const std::string text = toned(rhyme.vowels, -1, 0) + std::string(final);
        if (takes(initial.takes, text)) syllables.push_back(std::string(initial.spelling) + text);
      }
  }
  std::sort(syllables.begin(), syllables.end());
  syllables.erase(std::unique(syllables.begin(), syllables.end()), syllables.end());
  return syllables;
}

} // namespace diaset
