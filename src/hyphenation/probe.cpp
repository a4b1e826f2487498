#include "hyphenation/probe.hpp"

#include "letters/letters.hpp"

#include <set>

namespace diaset {

namespace {

// What ends each word's lines on the page.
constexpr std::string_view MARK = "@";

// The page's lines, less trailing spaces and the empty lines and form feeds between pages.
std::vector<std::string_view> lines_of(std::string_view page) {
  std::vector<std::string_view> lines;
  while (!page.empty()) {
    const std::size_t end = std::min(page.find('\n'), page.size());
    std::string_view line = page.substr(0, end);
    page.remove_prefix(std::min(end + 1, page.size()));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.remove_suffix(1);
    while (!line.empty() && line.front() == '\f') line.remove_prefix(1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

} // namespace

std::vector<std::string> syllable_words(const std::vector<std::string>& syllables) {
  const auto markable = [](char c) { return LETTER_BASES.find(c) != std::string::npos; };
  std::set<std::string> words;
  for (const std::string& syllable : syllables)
    for (std::size_t start = 0; start < syllable.size(); ++start) {
      if (start > 0 && !markable(syllable[start - 1])) continue;
      for (std::size_t end = start + 1; end <= syllable.size(); ++end)
        if (end == syllable.size() || markable(syllable[end]))
          words.insert(syllable.substr(start, end - start));
    }
  return {words.begin(), words.end()};
}

// Each word follows "x " on a line one character narrower than what the line holds, so it is
// the word troff breaks, at a hyphenation point or else before it; a motion of one character after
// it, which stays with the word, leaves room for every point up to the last character, with the
// hyphen. troff takes the last point that fits, so a word with any point at all is broken.
// Hyphenation mode 48 allows every point the patterns give, after the first character and before
// the last too; no adjustment, so that troff never spaces a line out instead.
std::string probe_document(const std::vector<std::string>& words) {
  std::string text = ".na\n.hy 48\n";
  for (const std::string& word : words) {
    text += ".ll " + std::to_string(word.size() + 2) + "n\nx " + word + "\\h'1n'\n.br\n";
    text += std::string(MARK) + "\n.br\n";
  }
  return text;
}

std::optional<std::vector<std::string>> words_split(const std::vector<std::string>& words,
                                                    std::string_view page) {
  const std::vector<std::string_view> lines = lines_of(page);
  std::vector<std::string> split;
  std::size_t at = 0;
  for (const std::string& word : words) {
    // A word kept whole goes to a line of its own.
    if (at + 2 < lines.size() && lines[at] == "x" && lines[at + 1] == word &&
        lines[at + 2] == MARK) {
      at += 3;
      continue;
    }
    if (at + 2 >= lines.size() || lines[at + 2] != MARK) return std::nullopt;
    const std::string_view head = lines[at], tail = lines[at + 1];
    if (!head.starts_with("x ") || !head.ends_with('-') ||
        std::string(head.substr(2, head.size() - 3)) + std::string(tail) != word)
      return std::nullopt;
    split.push_back(word);
    at += 3;
  }
  if (at != lines.size()) return std::nullopt;
  return split;
}

} // namespace diaset
