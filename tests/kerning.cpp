#include "kerning.hpp"

#include "letters/letters.hpp"
#include "utf8/utf8.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

std::string glyph(std::size_t letter) {
  return std::string(diaset::GLYPH_NAMES[letter].data(), diaset::GLYPH_NAMES[letter].size());
}

// troff's kern of two glyphs, in its units, to the standard error stream.
std::string kern_request(const std::string& first, const std::string& second) {
  return ".nr k \\w\x01" + first + second + "\x01-\\w\x01" + first + "\x01-\\w\x01" + second +
         "\x01\n.tm \\nk\n";
}

// The pages the pairs are set on, in cells of 3 by 2.5 ems at 24 points, 8 by 14 a page of 8
// by 12 inches; rendered at 300 dpi, a cell is 300 by 250 pixels.
constexpr int COLUMNS = 8;
constexpr int ROWS = 14;
constexpr int CELL_WIDTH = 300;
constexpr int CELL_HEIGHT = 250;
constexpr int PAGE_WIDTH = COLUMNS * CELL_WIDTH;
constexpr int PAGE_HEIGHT = 3600;

// One layer of the pairs: each cell holds the first letter (FIRST), the Vietnamese letter where
// troff sets it after the first (LETTER), or its bare letter there (BARE).
enum class Layer { first, letter, bare };

std::string layer_document(const std::vector<LetterPair>& pairs, Layer layer,
                           const std::string& font) {
  std::string document = ".pl 12i\n.po 0\n.ll 8i\n.nf\n.ps 24\n.vs 36p\n.ft " + font + "\n";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::size_t cell = i % (COLUMNS * ROWS);
    if (cell == 0 && i > 0) document += ".bp\n";
    const std::string first(1, pairs[i].first);
    const std::string letter = glyph(pairs[i].letter);
    const std::string bare(1, diaset::LETTERS[pairs[i].letter].base);
    // 60 points a row, 72 a column, the first letter 12 points in.
    document += ".sp |" + std::to_string(cell / COLUMNS * 60) + "p\n\\h'" +
                std::to_string(cell % COLUMNS * 72 + 12) + "p'";
    const std::string after = "\\h'\\w\x01" + first + letter + "\x01u-\\w\x01" + letter + "\x01u'";
    if (layer == Layer::first)
      document += first;
    else
      document += after + (layer == Layer::letter ? letter : bare);
    document += "\n";
  }
  return document;
}

struct Page {
  int width = 0;
  int height = 0;
  std::string pixels;
  bool ink(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * width + x)]) < 128;
  }
};

// A binary PGM, whose header ghostscript writes with a comment in it.
Page read_pgm(const std::string& bytes) {
  std::size_t at = 0;
  const auto field = [&] {
    std::string word;
    while (at < bytes.size() &&
           (std::isspace(static_cast<unsigned char>(bytes[at])) != 0 || bytes[at] == '#')) {
      if (bytes[at] == '#')
        at = bytes.find('\n', at);
      else
        ++at;
    }
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])) == 0)
      word += bytes[at++];
    return word;
  };
  Page page;
  const std::string magic = field();
  page.width = std::atoi(field().c_str());
  page.height = std::atoi(field().c_str());
  field(); // the depth
  ++at;    // the one space after it
  if (magic != "P5" || page.width <= 0 || page.height <= 0 || at > bytes.size()) return {};
  page.pixels = bytes.substr(at);
  if (page.pixels.size() != static_cast<std::size_t>(page.width * page.height)) return {};
  return page;
}

// Whether any ink of PAGE lies within REACH pixels (in steps along the axes) of (x, y).
bool near_ink(const Page& page, int x, int y, int reach) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (std::abs(dx) + std::abs(dy) <= reach && page.ink(x + dx, y + dy)) return true;
  return false;
}

// Whether the letter's marks, its ink more than 2 pixels from its bare letter's, come within a
// pixel of the first letter's ink, in one cell.
bool touches(const Page& first, const Page& letter, const Page& bare, int left, int top) {
  for (int y = top; y < top + CELL_HEIGHT; ++y)
    for (int x = left; x < left + CELL_WIDTH; ++x)
      if (letter.ink(x, y) && near_ink(first, x, y, 1) && !near_ink(bare, x, y, 2)) return true;
  return false;
}

} // namespace

std::vector<LetterPair> letter_pairs(const Scratch& s, const std::string& prologue,
                                     const std::string& troff, const std::string& font) {
  std::string script = ".ps 10\n.ft " + font + "\n";
  for (const char first : std::string(FIRST_LETTERS))
    for (std::size_t i = 0; i < diaset::LETTER_COUNT; ++i)
      script += kern_request(std::string(1, first), glyph(i)) +
                kern_request(std::string(1, first), std::string(1, diaset::LETTERS[i].base));
  s.write("pairs.tr", script);
  const Outcome r = s.run("(" + prologue + "; cat pairs.tr) | " + troff);
  std::istringstream measured(r.err);
  std::vector<LetterPair> pairs;
  for (const char first : std::string(FIRST_LETTERS))
    for (std::size_t i = 0; i < diaset::LETTER_COUNT; ++i) {
      long kern = 0;
      long bare = 0;
      // troff's units at 10 points are ten thousandths of an em.
      if (!(measured >> kern >> bare)) return {};
      pairs.push_back({first, i, kern / 10, bare / 10});
    }
  return pairs;
}

Shortfall kerned_less_than_bare(const std::vector<LetterPair>& pairs) {
  Shortfall found;
  for (const LetterPair& p : pairs) {
    if (p.bare > -20) continue;
    ++found.counted;
    if (p.kern * 5 > p.bare * 2) {
      std::string letter;
      diaset::put_utf8(letter, diaset::LETTERS[p.letter].code);
      found.loose.push_back(std::string(1, p.first) + letter + " " + std::to_string(p.kern) + "/" +
                            std::to_string(p.bare));
    }
  }
  return found;
}

std::vector<std::string> touching_pairs(const Scratch& s, const std::vector<LetterPair>& pairs,
                                        const std::string& prologue, const std::string& groff,
                                        const std::string& font) {
  std::vector<LetterPair> kerned;
  for (const LetterPair& p : pairs)
    if (p.kern != 0) kerned.push_back(p);
  const struct {
    Layer layer;
    const char* name;
  } layers[] = {{Layer::first, "first"}, {Layer::letter, "letter"}, {Layer::bare, "bare"}};
  std::string command = "true";
  for (const auto& l : layers) {
    s.write(std::string(l.name) + ".tr", layer_document(kerned, l.layer, font));
    command += " && (" + prologue + "; cat " + l.name + ".tr) | " + groff + " -P-p12i,8i >" +
               l.name + ".ps && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r300 -g" +
               std::to_string(PAGE_WIDTH) + "x" + std::to_string(PAGE_HEIGHT) +
               " -sOutputFile=" + l.name + "-%03d.pgm " + l.name + ".ps";
  }
  const Outcome r = s.run(command);
  if (r.status != 0) return {"cannot render the pairs: " + r.err};
  std::vector<std::string> found;
  const std::size_t per_page = COLUMNS * ROWS;
  for (std::size_t page = 0; page * per_page < kerned.size(); ++page) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%03zu.pgm", page + 1);
    const Page first = read_pgm(read_file(s.path(std::string("first") + suffix)));
    const Page letter = read_pgm(read_file(s.path(std::string("letter") + suffix)));
    const Page bare = read_pgm(read_file(s.path(std::string("bare") + suffix)));
    if (first.pixels.empty() || letter.pixels.empty() || bare.pixels.empty())
      return {"cannot read the rendered page " + std::to_string(page + 1)};
    for (std::size_t cell = 0; cell < per_page && page * per_page + cell < kerned.size(); ++cell) {
      const LetterPair& p = kerned[page * per_page + cell];
      const int left = static_cast<int>(cell % COLUMNS) * CELL_WIDTH;
      const int top = static_cast<int>(cell / COLUMNS) * CELL_HEIGHT;
      if (!touches(first, letter, bare, left, top)) continue;
      std::string text(1, p.first);
      diaset::put_utf8(text, diaset::LETTERS[p.letter].code);
      found.push_back(text);
    }
  }
  return found;
}
