// Writes, as C++ source, the hyphenation exceptions for the unmarked syllables, and the pieces of
// marked ones, that each groff named splits, asking each groff's troff itself (its patterns are
// read there, at build time):
//
//   diaset_exceptions FILE [GROFF...]
//
// With no groff to ask, every one is made an exception: whole, if longer.
#include "hyphenation/probe.hpp"
#include "syllable/syllable.hpp"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// A word the shell reads as the bytes given, whatever they are: a path in a folder named with a
// space or a quote.
std::string shell_word(const std::string& bytes) {
  std::string word = "'";
  for (const char c : bytes) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The page a groff makes of the probe, or nothing where it fails.
std::optional<std::string> run_groff(const std::string& groff, const std::string& document) {
  const std::string command = shell_word(groff) + " -Tascii " + shell_word(document);
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string page;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) page.append(block, n);
  const bool read = std::ferror(pipe) == 0;
  if (pclose(pipe) != 0 || !read) return std::nullopt;
  return page;
}

bool write_file(const std::string& path, const std::string& text) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && written;
}

// The words as .hw requests, lines short enough to read.
std::string requests(const std::set<std::string>& words) {
  std::string text, line;
  for (const std::string& word : words) {
    if (!line.empty() && line.size() + word.size() >= 72) {
      text += line + "\n";
      line.clear();
    }
    line += line.empty() ? ".hw " + word : " " + word;
  }
  return line.empty() ? text : text + line + "\n";
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: diaset_exceptions FILE [GROFF...]\n", stderr);
    return 2;
  }
  const std::string output = argv[1];
  const std::vector<std::string> syllables = diaset::syllable_words(diaset::unmarked_syllables());
  std::set<std::string> split;
  if (argc == 2) {
    std::fputs("diaset_exceptions: no groff to ask: every syllable is an exception\n", stderr);
    split.insert(syllables.begin(), syllables.end());
  }
  const std::string document = output + ".probe";
  if (argc > 2 && !write_file(document, diaset::probe_document(syllables))) {
    std::perror(document.c_str());
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const std::optional<std::string> page = run_groff(argv[i], document);
    const auto words = page ? diaset::words_split(syllables, *page) : std::nullopt;
    if (!words) {
      std::fprintf(stderr, "diaset_exceptions: %s did not set the syllables as expected\n",
                   argv[i]);
      return 1;
    }
    split.insert(words->begin(), words->end());
  }
  std::string source = "// Made by diaset_exceptions from the syllable model and groff; not to be "
                       "edited.\n#include \"hyphenation/exceptions.hpp\"\n\nnamespace diaset {\n\n"
                       "std::string_view syllable_exceptions() {\n  return R\"(";
  source += requests(split);
  source += ")\";\n}\n\n} // namespace diaset\n";
  if (!write_file(output, source)) {
    std::perror(output.c_str());
    return 1;
  }
  std::remove(document.c_str());
  return 0;
}
