// Writes deterministic Vietnamese-like VIQR text for the benchmark: syllables built from real
// onsets, nuclei and codas, as the syllable model allows them, tones on most of them, modifiers
// on about a third, capitals, crossed d, punctuation, a few troff requests and escapes. By
// default, prose: paragraphs of long sentences filled to 70 columns. With "messages", text
// shaped as translated messages and man pages are: short lines, many of them blank, a sentence's
// end every 60 bytes or so, options and their descriptions, curly quotes, a man page's requests
// now and then. With "utf8", the same text in UTF-8 (NFC), as troff source: the escapes are
// troff's own.
//
//   diaset_generate SIZE_BYTES FILE [SEED [messages] [utf8]]
#include "letters/letters.hpp"
#include "syllable/syllable.hpp"
#include "utf8/utf8.hpp"
#include "warn/words.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::uint64_t state;

// splitmix64: the same text for the same seed on every machine.
std::uint64_t next_random() {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

std::size_t below(std::size_t n) { return static_cast<std::size_t>(next_random() % n); }

template <std::size_t N> std::string_view pick(const std::string_view (&list)[N]) {
  return list[below(N)];
}

constexpr std::string_view ONSETS[] = {
    "",  "b",  "c",   "ch", "d",  "dd", "dd", "g", "gh", "gi", "h", "k",  "kh", "l", "l", "m",
    "n", "ng", "ngh", "nh", "nh", "ph", "qu", "r", "s",  "t",  "t", "th", "tr", "v", "v", "x"};
// "T" is where the tone goes.
constexpr std::string_view NUCLEI[] = {
    "aT",  "aT",  "a(T",  "a^T",  "eT",   "e^T",  "iT",   "oT",    "o^T",  "o+T", "uT",    "u+T",
    "yT",  "aTi", "aTo",  "aTu",  "a^Tu", "a^Ty", "aTy",  "eTo",   "e^Tu", "iTa", "ie^T",  "iTu",
    "oaT", "oTi", "o^Ti", "o+Ti", "uTa",  "uo^T", "u+Ta", "u+o+T", "u+Ti", "uyT", "uye^T", "ye^T",
    "aT",  "oT",  "eT",   "iT",   "uT",   "aTi",  "oTi",  "uTi",   "aTo",  "oaT", "uTa",   "aTy"};
constexpr std::string_view CODAS[] = {"",  "",   "",   "c",  "ch", "m", "n",
                                      "n", "ng", "ng", "nh", "p",  "t"};
constexpr std::string_view TONES[] = {"", "", "'", "'", "`", "`", "?", "~", ".", "."};

bool is_vowel_or_modifier(char c) {
  return std::string_view("aeiouyAEIOUY^+(").find(c) != std::string_view::npos;
}

const diaset::WordAutomaton words = diaset::build_word_automaton();

// A syllable the warnings take as one: the model spells it, and, where it ends in a full stop or
// a question mark taken as its tone, as a sentence's last word would, the word list has it.
bool is_syllable(std::string_view text) {
  std::size_t state = 1;
  for (const char c : text)
    if (diaset::MODIFIERS.find(c) == std::string_view::npos)
      state =
          words.next[state * diaset::WORD_SYMBOLS +
                     static_cast<std::size_t>(diaset::WORD_SYMBOL[static_cast<unsigned char>(c)])];
  if ((words.ends[state] & diaset::Syllables) == 0 ||
      (words.ends[state] & diaset::MisplacedStop) != 0)
    return false;
  return (text.back() != '.' && text.back() != '?') || diaset::word_list_has(text);
}

// In one word in how many a syllable whose dot below ends it is picked, as text shaped as
// messages has one word in about twelve to twenty ending in its tone's full stop (no tone is picked
// for it more often than another in prose, where 0 says so).
std::size_t dotted_one_in = 0;

bool ends_dotted(std::string_view text) { return text.back() == '.'; }

// A syllable's spelling, made afresh: picked again until the spelling allows it, as text with a
// slip in every few words would measure the warnings, not the filter; one that ends in its dot
// below where asked.
std::string spelling(bool dotted) {
  std::string out;
  do {
    out.clear();
    out += pick(ONSETS);
    const std::string_view tone = pick(TONES);
    for (const char c : pick(NUCLEI))
      if (c == 'T')
        out += tone;
      else
        out += c;
    out += pick(CODAS);
  } while (!is_syllable(out) || (dotted && !ends_dotted(out)));
  return out;
}

// Real text repeats its words: translated messages have some 2,500 of them, the hundred
// commonest half the text, as a word's share falls with its rank. The messages' syllables are
// drawn so, each of the two kinds from a vocabulary of its own: a word's share is 1 / rank.
class Vocabulary {
public:
  Vocabulary(std::size_t size, bool dotted) {
    double total = 0;
    for (std::size_t rank = 1; rank <= size; ++rank) {
      words_.push_back(spelling(dotted));
      total += 1.0 / static_cast<double>(rank);
      shares_.push_back(total);
    }
  }
  const std::string& draw() const {
    const double at = static_cast<double>(next_random() >> 11) * 0x1p-53 * shares_.back();
    return words_[static_cast<std::size_t>(std::upper_bound(shares_.begin(), shares_.end(), at) -
                                           shares_.begin())];
  }

private:
  std::vector<std::string> words_;
  std::vector<double> shares_; // each word's and those before it
};

const Vocabulary* words_drawn = nullptr;
const Vocabulary* dotted_drawn = nullptr;

void syllable(std::string& out, bool capital, bool shout) {
  const bool dotted = dotted_one_in != 0 && below(dotted_one_in) == 0;
  const std::size_t start = out.size();
  if (words_drawn != nullptr)
    out += (dotted ? dotted_drawn : words_drawn)->draw();
  else
    out += spelling(dotted);
  if (shout)
    for (std::size_t i = start; i < out.size(); ++i) {
      if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
    }
  else if (capital && out[start] >= 'a' && out[start] <= 'z')
    out[start] = static_cast<char>(out[start] - 'a' + 'A');
}

// A sentence of `fewest` words and up to `more` others, filled to `width` columns.
void sentence(std::string& out, std::size_t& column, std::size_t fewest = 4, std::size_t more = 12,
              std::size_t width = 68) {
  const std::size_t words = fewest + below(more);
  for (std::size_t w = 0; w < words; ++w) {
    const std::size_t before = out.size();
    syllable(out, w == 0, below(60) == 0);
    if (below(25) == 0) out += ",";
    column += out.size() - before;
    if (w + 1 < words) {
      if (column > width) {
        out += '\n';
        column = 0;
      } else {
        out += ' ';
        ++column;
      }
    }
  }
  // A period right after a vowel would be a dot below; the author escapes it.
  if (is_vowel_or_modifier(out.back())) out += '\\';
  out += below(8) == 0 ? "?" : ".";
  if (below(30) == 0) out += " \\\\(em";
  out += ' ';
  column += 2;
}

// The prose's shape: a paragraph of a few sentences.
void paragraph(std::string& text) {
  text += ".PP\n";
  std::size_t column = 0;
  const std::size_t sentences = 2 + below(6);
  for (std::size_t s = 0; s < sentences; ++s) sentence(text, column);
  text.back() = '\n';
}

// A phrase of a few words that ends no sentence, as an option's description or a heading is.
void phrase(std::string& out, std::size_t fewest, std::size_t more) {
  const std::size_t words = fewest + below(more);
  for (std::size_t w = 0; w < words; ++w) {
    if (w > 0) out += below(12) == 0 ? ", " : " ";
    // About one word in fifteen is quoted, as a message quotes a name or a value.
    const bool quote = below(15) == 0;
    if (quote) out += "\xE2\x80\x9C"; // “ and ”, in UTF-8
    syllable(out, false, false);
    if (quote) out += "\xE2\x80\x9D";
  }
}

// The messages' shape: an option and its description, a sentence or two of short lines, or a
// man page's section; each followed by a blank line.
void message(std::string& text) {
  std::size_t column = 0;
  switch (below(6)) {
  case 0:
  case 1:
    for (std::size_t options = 1 + below(5); options > 0; --options) {
      const char letter = static_cast<char>('a' + below(26));
      text += "  -";
      text += letter;
      text += below(2) == 0 ? ", --all         " : "               ";
      phrase(text, 2, 7);
      text += '\n';
    }
    break;
  case 2:
    text += ".SH ";
    phrase(text, 1, 3);
    text += "\n.B diaset\n\\\\fB\\\\-q\\\\fR ";
    sentence(text, column, 3, 8, 60);
    text.back() = '\n';
    break;
  default:
    for (std::size_t sentences = 1 + below(3); sentences > 0; --sentences)
      sentence(text, column, 2, 8, 40 + below(40));
    if (below(3) == 0) {
      text.back() = ':';
      text += '\n';
      phrase(text, 2, 5);
      text += ' ';
    }
    text.back() = '\n';
  }
  text += '\n';
}

// The VIQR text in UTF-8: each letter precomposed, each escape's backslash dropped.
std::string to_utf8(std::string_view viqr) {
  std::string out;
  for (std::size_t i = 0; i < viqr.size(); ++i) {
    const char c = viqr[i];
    const char next = i + 1 < viqr.size() ? viqr[i + 1] : 0;
    if (c == '\\') {
      if (next != 0) out += next;
      ++i;
      continue;
    }
    if ((c == 'd' || c == 'D') && (next == 'd' || next == 'D')) {
      diaset::put_utf8(
          out, diaset::LETTERS[static_cast<std::size_t>(diaset::letter_of(c, '-', 0))].code);
      ++i;
      continue;
    }
    int modifier = 0, tone = 0;
    std::size_t used = 1;
    if (next != 0 && diaset::letter_of(c, next, 0) >= 0) {
      modifier = next;
      ++used;
    }
    const char after = i + used < viqr.size() ? viqr[i + used] : 0;
    if (after != 0 && diaset::letter_of(c, modifier, after) >= 0) {
      tone = after;
      ++used;
    }
    const int letter = diaset::letter_of(c, modifier, tone);
    if (letter < 0) {
      out += c;
      continue;
    }
    diaset::put_utf8(out, diaset::LETTERS[static_cast<std::size_t>(letter)].code);
    i += used - 1;
  }
  return out;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: diaset_generate SIZE_BYTES FILE [SEED [messages] [utf8]]\n", stderr);
    return 2;
  }
  // Read in main, not while the program's objects are made: the list's own may not be made yet.
  if (const std::string trouble = diaset::load_word_list(); !trouble.empty())
    std::fprintf(stderr, "diaset_generate: %s\n", trouble.c_str());
  const std::size_t size = std::strtoull(argv[1], nullptr, 10);
  state = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  bool in_utf8 = false, messages = false;
  for (int a = 4; a < argc; ++a) {
    const std::string_view form = argv[a];
    if (form != "utf8" && form != "messages") {
      std::fprintf(stderr, "diaset_generate: no form %s: utf8 or messages\n", argv[a]);
      return 2;
    }
    (form == "utf8" ? in_utf8 : messages) = true;
  }
  std::optional<Vocabulary> vocabulary, dotted_vocabulary;
  if (messages) {
    dotted_one_in = 12;
    words_drawn = &vocabulary.emplace(2500, false);
    dotted_drawn = &dotted_vocabulary.emplace(250, true);
  }
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  std::string text;
  std::size_t written = 0;
  while (written < size) {
    text.clear();
    (messages ? message : paragraph)(text);
    if (in_utf8) text = to_utf8(text);
    const std::size_t n = text.size() < size - written ? text.size() : size - written;
    // The last piece, cut to the size, ends before a character it would cut in two, made up to
    // the size with newlines: the UTF-8 text stays UTF-8.
    std::size_t whole = n;
    while (whole < text.size() && whole > 0 && (text[whole] & 0xC0) == 0x80) --whole;
    text.replace(whole, n - whole, n - whole, '\n');
    if (std::fwrite(text.data(), 1, n, file) != n) {
      std::perror(argv[2]);
      return 1;
    }
    written += n;
  }
  if (std::fclose(file) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
