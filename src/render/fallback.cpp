// The fallback drawings: for each letter, troff text that draws it from the font's own glyphs
// where the font lacks the precomposed one. Each drawing is the bare letter, or the font's own
// letter with the circumflex or breve a tone stands on, and each of its marks, placed by rules
// that hold in any font, from what troff measures where the letter is set: the top and bottom
// of the letter, the font's x-height and slant (the skew troff gives the x), the top of its
// accents, the size of its full stop and comma. The marks are drawn inside \Z, so the drawing
// is exactly as wide as its letter.
#include "render/glyph.hpp"

#include <cstring>
#include <string>

namespace diaset {

// Strings shared by the drawings, kept in src/render/drawings.tmac and embedded by the build.
// They are stored in copy mode, so that a register is read, and an argument put in, where the
// letter is set. Expressions run left to right, hence the parentheses; a bare number in a
// motion is taken in ems, hence the u's; and a value in \R that starts with a minus would be
// taken as a decrement, hence the parentheses around each. Lengths in the arguments are
// thousandths: of an em, or of the measure named. A letter's registers are named for its
// carrier (the first argument), as a carrier may itself be drawn.
extern const std::string_view DRAWINGS;

namespace {

// How a mark is drawn: which string, the font's glyph for it (for the hook, its weight in
// thousandths of the full stop), and the numbers the string takes after those.
struct Mark {
  std::string_view form;
  std::string_view glyph;
  int n[6];
};

// The marks above a vowel, by its case, modifier and tone; lengths as the strings take them.
struct AboveRule {
  bool capital;
  char modifier; // '^' or '(' under the tone, or 0
  char tone;     // 0 for the modifier alone
  Mark modifier_mark;
  Mark tone_mark;
};

// The weight of the drawn hook, in thousandths of the font's full stop: no metric troff has
// follows a font's stroke better (designers' hooks weigh 0.24 to 0.55 of their full stop).
constexpr int HOOK_WEIGHT = 350;

// The shares measured from type designers' own letters, and held below what makes a mark touch:
// a small letter's mark sits as the font sets its accent over an x. A capital's is flatter (0.9)
// and stands 0.96 as high above the x as the letter does (the tilde, which designers do not
// flatten, 0.92). A stacked tone is flatter and stands above the font's own letter with the
// circumflex or breve, where it has one: over a small letter by 0.88 of what that letter rises
// above the bare one (the tilde, which reaches across the apex, 0.86), so that it clears the full
// circumflex the font's own letter has; over a capital by all of it, as a capital's own
// circumflex stands high. The hook stacked on a circumflex stands up and right of its apex,
// on a breve a little above the breve's arms, both smaller than alone.
// clang-format off
constexpr AboveRule ABOVE[] = {
    {false, 0,   '\'', {}, {"above", "aa", {1000, 1000, 1000, 0, 0, 0}}},
    {false, 0,   '`', {}, {"above", "ga", {1000, 1000, 1000, 0, 0, 0}}},
    {false, 0,   '~', {}, {"above", "a~", {1000, 1000, 1000, 0, 0, 0}}},
    {false, 0,   '?',  {}, {"hook", "", {1000, 0, 0, 60, -50, 1000}}},
    {false, '^', 0,    {"above", "a^", {1000, 1000, 1000, 0, 0, 0}}, {}},
    {false, '(', 0,    {"above", "ab", {1000, 1000, 1000, 0, 0, 0}}, {}},
    {false, '^', '\'', {}, {"above", "aa", {900, 1000, 1000, 880, 0, 0}}},
    {false, '^', '`', {}, {"above", "ga", {900, 1000, 1000, 880, 0, 0}}},
    {false, '^', '~', {}, {"above", "a~", {1000, 1000, 1000, 860, 0, 0}}},
    {false, '^', '?', {}, {"hook", "", {1000, 1450, 170, -40, -50, 900}}},
    {false, '(', '\'', {}, {"above", "aa", {900, 1000, 1000, 880, 0, 0}}},
    {false, '(', '`', {}, {"above", "ga", {900, 1000, 1000, 880, 0, 0}}},
    {false, '(', '~', {}, {"above", "a~", {1000, 1000, 1000, 860, 0, 0}}},
    {false, '(', '?', {}, {"hook", "", {1000, 1000, 0, 45, -50, 850}}},
    {true,  0,   '\'', {}, {"above", "aa", {900, 1000, 960, 0, 0, 0}}},
    {true,  0,   '`', {}, {"above", "ga", {900, 1000, 960, 0, 0, 0}}},
    {true,  0,   '~', {}, {"above", "a~", {1000, 1000, 920, 0, 0, 0}}},
    {true,  0,   '?',  {}, {"hook", "", {1000, 0, 0, 60, -50, 1000}}},
    {true,  '^', 0,    {"above", "a^", {900, 1000, 960, 0, 0, 0}}, {}},
    {true,  '(', 0,    {"above", "ab", {900, 1000, 960, 0, 0, 0}}, {}},
    {true,  '^', '\'', {}, {"above", "aa", {900, 1000, 1000, 1000, 0, 0}}},
    {true,  '^', '`', {}, {"above", "ga", {900, 1000, 1000, 1000, 0, 0}}},
    {true,  '^', '~', {}, {"above", "a~", {1000, 1000, 1000, 1000, 0, 0}}},
    {true,  '^', '?', {}, {"hook", "", {1000, 1450, 170, -40, -50, 900}}},
    {true,  '(', '\'', {}, {"above", "aa", {900, 1000, 1000, 1000, 0, 0}}},
    {true,  '(', '`', {}, {"above", "ga", {900, 1000, 1000, 1000, 0, 0}}},
    {true,  '(', '~', {}, {"above", "a~", {1000, 1000, 1000, 1000, 0, 0}}},
    {true,  '(', '?', {}, {"hook", "", {1000, 1000, 0, 45, -50, 850}}},
};
// clang-format on

// Marks of a letter's own: the dot below (y's at the baseline right of its stem, not under its
// tail, and further right in a slanted font, as the stem leans), the horn (its top a share of
// the full stop above the letter's, low enough that a tone clears it), and the bar of d (two
// fifths of the way up from the x-height to the ascender's top: half way, it stood 0.03 em above
// the designers' bars on average, up against the top serif of a serif face).
struct LetterRule {
  char base;
  char modifier;
  char tone;
  Mark mark;
};

// clang-format off
constexpr LetterRule OWN_MARKS[] = {
    {'y', 0,   '.', {"below", "char46", {0, 330, 40, 1150}}},
    {0,   0,   '.', {"below", "char46", {1000, 0, 70, 0}}},
    {'o', '+', 0,   {"horn", "char44", {60, 300, 400}}},
    {'u', '+', 0,   {"horn", "char44", {80, 300, 400}}},
    {'O', '+', 0,   {"horn", "char44", {90, 250, 400}}},
    {'U', '+', 0,   {"horn", "char44", {60, 350, 400}}},
    {'d', '-', 0,   {"bar", "a-", {700, 400, 600}}},
    {'D', '-', 0,   {"bar", "a-", {230, 520, 0}}},
};
// clang-format on

// An ASCII letter by the name groff gives its input code: neither the letter alone nor its
// Unicode name names its glyph in brackets.
std::string ascii_argument(char letter) { return "char" + std::to_string(letter); }

std::string glyph_text(std::size_t letter) {
  return std::string(GLYPH_NAMES[letter].data(), sizeof(GlyphName));
}

// The bare letter under the marks. A small i loses its dot under a tone above it.
std::string bare(const Letter& letter) {
  if (letter.base == 'i' && letter.tone != 0 && letter.tone != '.') return ".i";
  return ascii_argument(letter.base);
}

// The letter a tone is set on: the vowel with its circumflex or breve (the font's own, or its
// drawing), else the bare letter.
std::string carrier(const Letter& letter) {
  if (letter.tone != 0 && (letter.modifier == '^' || letter.modifier == '(')) {
    const GlyphName& name =
        GLYPH_NAMES[static_cast<std::size_t>(letter_of(letter.base, letter.modifier, 0))];
    return std::string(name.data() + 2, 5);
  }
  return bare(letter);
}

void put_word(std::string& text, std::string_view word) {
  text += ' ';
  text += word;
}

// How many lengths each form of drawing takes.
struct Form {
  std::string_view name;
  std::size_t lengths;
};

constexpr Form FORMS[] = {{"above", 6}, {"hook", 6}, {"below", 4}, {"horn", 3}, {"bar", 3}};

std::string call(const Mark& m, const std::string& base) {
  std::string text = "\\\\*[diaset-";
  text += m.form;
  put_word(text, base);
  put_word(text, m.form == "hook" ? std::to_string(HOOK_WEIGHT) : std::string(m.glyph));
  for (const Form& f : FORMS)
    if (f.name == m.form)
      for (std::size_t i = 0; i < f.lengths; ++i) put_word(text, std::to_string(m.n[i]));
  text += ']';
  return text;
}

// The marks above a letter: its modifier, if above, then its tone, if above.
std::string marks_above(const Letter& letter, const std::string& base) {
  // Under a dot below, the circumflex or breve is the carrier's own.
  const char modifier = (letter.modifier == '^' || letter.modifier == '(') && letter.tone != '.'
                            ? letter.modifier
                            : 0;
  const char tone = letter.tone == '.' ? 0 : letter.tone;
  if (modifier == 0 && tone == 0) return "";
  for (const AboveRule& r : ABOVE)
    if (r.capital == (letter.base >= 'A' && letter.base <= 'Z') && r.modifier == modifier &&
        r.tone == tone)
      return (r.modifier_mark.form.empty() ? "" : call(r.modifier_mark, base)) +
             (r.tone_mark.form.empty() ? "" : call(r.tone_mark, base));
  return "";
}

std::string own_marks(const Letter& letter, const std::string& base) {
  std::string text;
  const char modifier = letter.modifier == '+' || letter.modifier == '-' ? letter.modifier : 0;
  bool dot = letter.tone == '.';
  for (const LetterRule& r : OWN_MARKS) {
    if (r.base != 0 && r.base != letter.base) continue;
    if ((dot && r.tone == '.') || (modifier != 0 && r.modifier == modifier)) {
      text += call(r.mark, base);
      if (r.tone == '.') dot = false;
    }
  }
  return text;
}

// The drawing of a letter: its bare letter, the measures, and each mark.
std::string drawing(const Letter& letter) {
  const std::string base = carrier(letter);
  return "\\[" + base + "]\\\\*[diaset-m " + base + " " + bare(letter) + "]" +
         marks_above(letter, base) + own_marks(letter, base);
}

// The devices whose fonts lack the accents: terminals in ASCII, Latin-1 or its EBCDIC code page,
// and the X previewers, whose fonts hold Latin-1.
struct TextDevice {
  std::string_view name;
  bool latin1;
};

constexpr TextDevice TEXT_DEVICES[] = {{"ascii", false}, {"latin1", true}, {"cp1047", true},
                                       {"X75", true},    {"X75-12", true}, {"X100", true},
                                       {"X100-12", true}};

// The letter in Latin-1 as far as Latin-1 goes: the letter itself, or its vowel with the
// circumflex, then the tone in VIQR; a horn or breve, which Latin-1 lacks, all in VIQR.
std::string latin1(const Letter& letter) {
  const int with_modifier = letter_of(letter.base, letter.modifier, 0);
  if (letter.modifier != 0 && with_modifier >= 0 &&
      LETTERS[static_cast<std::size_t>(with_modifier)].code < 0x100)
    return glyph_text(static_cast<std::size_t>(with_modifier)) + letter.tone;
  return viqr_spelling(letter);
}

// The text fallbacks, for the devices whose register is set to `device`; a letter Latin-1 has is
// the device's own. Each line holds its own condition: the prologue is one macro, which a
// nested macro's ".." would end, and mandoc reads a block's closing ".\}" there as a request.
std::string text_definitions(std::string (*text)(const Letter&), char device) {
  std::string definitions;
  for (std::size_t i = 0; i < LETTER_COUNT; ++i)
    if (text != latin1 || LETTERS[i].code >= 0x100)
      definitions += std::string(".if \\n[diaset-text]=") + device + " .schar " + glyph_text(i) +
                     " " + text(LETTERS[i]) + "\n";
  return definitions;
}

std::string make_definitions() {
  std::string text(DRAWINGS);
  for (std::size_t i = 0; i < LETTER_COUNT; ++i)
    text += ".schar " + glyph_text(i) + " " + drawing(LETTERS[i]) + "\n";
  // A device whose fonts lack the accents the drawings are made of sets the letters as text a
  // reader knows. It is named: groff's own fallbacks for a terminal answer a test for a glyph.
  text += ".\\\" Where the fonts lack the accents: the letters in Latin-1 as far as it goes, else "
          "VIQR.\n.nr diaset-text 0\n";
  for (const TextDevice& device : TEXT_DEVICES)
    text += ".if '\\*[.T]'" + std::string(device.name) + "' .nr diaset-text " +
            (device.latin1 ? "2" : "1") + "\n";
  return text + text_definitions(viqr_spelling, '1') + text_definitions(latin1, '2') +
         ".rr diaset-text\n";
}

} // namespace

std::string_view fallback_definitions() {
  static const std::string definitions = make_definitions();
  return definitions;
}

} // namespace diaset
