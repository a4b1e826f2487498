/*
 * Pulls the words with non-ASCII bytes out of text, strips troff requests and font and dash
 * escapes from a source, and checks that expected words appear in order in printed output, with or
 * without spaces.
 */
#include "words.hpp"

#include <regex>
#include <sstream>

std::vector<std::string> vietnamese_words(const std::string& text) {
  std::vector<std::string> words;
  const std::regex word("[A-Za-z\x80-\xff]+");
  for (std::sregex_iterator m(text.begin(), text.end(), word), end; m != end; ++m) {
    const std::string w = m->str();
    // Only runs holding a byte of 0x80 or above are kept, so plain ASCII words are dropped.
    for (const char c : w)
      if (static_cast<unsigned char>(c) >= 0x80) {
        words.push_back(w);
        break;
      }
  }
  return words;
}

std::string text_of(const std::string& source) {
  std::istringstream lines(source);
  std::string text;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".TH")) continue;
    // A request keeps its arguments from the first space on; with no space the whole line goes.
    if (line.starts_with("."))
      line.erase(0, line.find(' ') == std::string::npos ? line.size() : line.find(' '));
    text += line + "\n";
  }
  return std::regex_replace(text, std::regex(R"(\\f[A-Z]|\\\(em)"), " ");
}

std::string first_word_missing(const std::vector<std::string>& expected,
                               const std::string& printed) {
  const std::vector<std::string> got = vietnamese_words(printed);
  std::size_t found = 0;
  // Greedy in-order match: expected {a,b} against printed {b,a} finds a at index 1, then no b, so
  // "b" is returned.
  for (std::size_t i = 0; i < got.size() && found < expected.size(); ++i)
    if (got[i] == expected[found]) ++found;
  return found == expected.size() ? "" : expected[found];
}

std::string first_word_missing_unspaced(const std::vector<std::string>& expected,
                                        const std::string& printed) {
  std::string letters;
  for (const char c : printed)
    if (c != ' ' && c != '\n') letters += c;
  std::size_t at = 0;
  for (const std::string& word : expected) {
    // Searching on from the last match keeps the order.
    at = letters.find(word, at);
    if (at == std::string::npos) return word;
    at += word.size();
  }
  return "";
}
