#include "syllable/syllable.hpp"

#include <algorithm>
#include <map>
#include <string>

namespace diaset {

namespace {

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

bool takes(Takes t, std::string_view rhyme) {
  const char first = rhyme[0];
  switch (t) {
  case Takes::Any: return true;
  case Takes::Back: return first != 'e' && first != 'i' && first != 'y';
  case Takes::Front: return first == 'e' || first == 'i';
  case Takes::G: return first != 'e' && first != 'y';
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

Spelling spelling() {
  Spelling s;
  s.word = s.nfa.add();
  s.native = s.nfa.add();
  const int end = s.nfa.add();
  s.nfa.nodes[static_cast<std::size_t>(end)].end = Syllables;
  // One trie of rhymes for each kind of initial.
  std::map<Takes, int> rhyme_roots;
  for (const Takes t : {Takes::Any, Takes::Back, Takes::Front, Takes::G, Takes::Gi, Takes::Qu}) {
    const int root = s.nfa.add();
    rhyme_roots[t] = root;
    for (const Rhyme& rhyme : RHYMES)
      for (const std::string& text : spellings_of(rhyme)) {
        if (!takes(t, text)) continue;
        const int leaf = s.nfa.spell(root, text);
        s.nfa.nodes[static_cast<std::size_t>(leaf)].empty.push_back(end);
      }
  }
  for (const Initial& initial : INITIALS) {
    const int at = s.nfa.spell(s.native, initial.spelling);
    s.nfa.nodes[static_cast<std::size_t>(at)].empty.push_back(rhyme_roots[initial.takes]);
  }
  s.nfa.nodes[static_cast<std::size_t>(end)].empty.push_back(s.native);
  // A word starts with syllables, or with consonants as CONSONANTS says.
  const int one = s.nfa.add(), more = s.nfa.add();
  s.nfa.nodes[static_cast<std::size_t>(more)].end = Syllables;
  s.nfa.nodes[static_cast<std::size_t>(one)].end = Abbreviated;
  for (const std::string_view c : CONSONANTS)
    for (const auto& [from, to] : {std::pair{s.word, one}, {one, more}, {more, more}})
      s.nfa.nodes[static_cast<std::size_t>(s.nfa.spell(from, c))].empty.push_back(to);
  s.nfa.nodes[static_cast<std::size_t>(s.word)].empty.push_back(s.native);
  // The syllable after an abbreviating consonant has an initial of its own.
  for (const Initial& initial : INITIALS)
    if (!initial.spelling.empty())
      s.nfa.nodes[static_cast<std::size_t>(s.nfa.spell(one, initial.spelling))].empty.push_back(
          rhyme_roots[initial.takes]);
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

// Merges states that no word tells apart, by refining a partition until it holds.
WordAutomaton minimized(const WordAutomaton& a) {
  std::vector<std::uint32_t> block(a.states);
  for (std::size_t s = 0; s < a.states; ++s) block[s] = s == 0 ? 0 : a.ends[s] + 1u;
  for (std::size_t blocks = 0;;) {
    std::map<std::vector<std::uint32_t>, std::uint32_t> ids;
    std::vector<std::uint32_t> refined(a.states);
    // The dead state keeps block 0 and the start block 1, for the numbering below.
    for (const std::size_t s : {std::size_t{0}, std::size_t{1}}) {
      std::vector<std::uint32_t> key{block[s]};
      for (std::size_t c = 0; c < WORD_SYMBOLS; ++c)
        key.push_back(block[a.next[s * WORD_SYMBOLS + c]]);
      refined[s] = ids.emplace(key, static_cast<std::uint32_t>(ids.size())).first->second;
    }
    for (std::size_t s = 2; s < a.states; ++s) {
      std::vector<std::uint32_t> key{block[s]};
      for (std::size_t c = 0; c < WORD_SYMBOLS; ++c)
        key.push_back(block[a.next[s * WORD_SYMBOLS + c]]);
      refined[s] = ids.emplace(key, static_cast<std::uint32_t>(ids.size())).first->second;
    }
    block = refined;
    if (ids.size() == blocks) break;
    blocks = ids.size();
  }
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

WordAutomaton build_word_automaton() {
  const Spelling s = spelling();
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
