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

namespace {

// Strings shared by the drawings, stored in copy mode, so that a register is read, and an
// argument put in, where the letter is set. Expressions run left to right, hence the
// parentheses; a bare number in a motion is taken in ems, hence the u's; and a value in \R
// that starts with a minus would be taken as a decrement, hence the parentheses around each.
// Lengths in the arguments are thousandths: of an em, or of the measure named. A letter's
// registers are named for its carrier (the first argument), as a carrier may itself be drawn.
constexpr std::string_view DRAWINGS =
    R"(.\" Fallback drawings of the Vietnamese letters, for fonts that lack them.
.\" Measures: the x's height and skew (the font's slant), the letter's top and bottom, the top
.\" of the bare letter under its carrier, the full stop's height, from which the weight of a
.\" drawn stroke is taken, and the height the text is set at, which a flattened mark restores.
.ds diaset-m \h'0*\w'x'u'\R'diaset-xh (\\n[rst]>?1)'\R'diaset-xs (\\n[skw])'\h'0*\w'.'u'\R'diaset-p (\\n[rst]-\\n[rsb])'\h'0*\w'\[\\$2]'u'\R'diaset-u\\$1 (\\n[rst])'\h'0*\w'\[\\$1]'u'\R'diaset-t\\$1 (\\n[rst])'\R'diaset-b\\$1 (0-\\n[rsb]>?0)'\R'diaset-h (\\n[.height])'
.\" A mark above: the font's accent, made to sit over an x, raised by shares of what the
.\" accent's top (argument 4), the bare letter's top (5) and the carrier's top over the bare
.\" letter's (6) stand above their bases, and by a length (7); its height scaled (argument 3, in
.\" thousandths: designers draw a capital's and a stacked letter's marks flatter) with its foot
.\" where it was, taken as 0.05 em above the x; moved right by a length (8), and by the slant
.\" over the height it is raised.
.ds diaset-above \h'0*\w'\[\\$2]'u'\R'diaset-a\\$1 (\\n[rst])'\h'0*\w'\H'\\n[.ps]u*\\$3u/1000u'\[\\$2]\H'\\n[diaset-h]u''u'\R'diaset-s\\$1 (\\n[rst])'\R'diaset-r\\$1 (\\n[diaset-xh]+((\\n[diaset-a\\$1]-\\n[diaset-xh])*\\$4/1000)+((\\n[diaset-u\\$1]-\\n[diaset-xh])*\\$5/1000)+((\\n[diaset-t\\$1]-\\n[diaset-u\\$1])*\\$6/1000)+(\\$7u*1m/1000u)-((1000-\\$3)*(\\n[diaset-a\\$1]-\\n[diaset-xh]-(50u*1m/1000u))/1000))'\R'diaset-k\\$1 ((\\n[diaset-r\\$1]-\\n[diaset-a\\$1])*\\n[diaset-xs]/\\n[diaset-xh]+(\\$8u*1m/1000u))'\Z'\h'-(\w'\[\\$1]'u+\w'\[\\$2]'u/2u)+\\n[diaset-k\\$1]u'\v'\\n[diaset-s\\$1]u-\\n[diaset-r\\$1]u'\H'\\n[.ps]u*\\$3u/1000u'\[\\$2]\H'\\n[diaset-h]u''
.\" Hook above: drawn, a question mark's curl, as heavy as a share of the full stop (argument
.\" 2) and as large as a share of its usual size (8); its foot at the x-height, raised by shares
.\" of what the bare letter's top (3) and the carrier's top over the bare letter's (4) stand
.\" above their bases, and by a length (6); moved right by a share of the carrier's width (5), a
.\" length (7), and the slant over the height of its middle above the x's.
.ds diaset-hook \R'diaset-r\\$1 (\\n[diaset-xh]+((\\n[diaset-u\\$1]-\\n[diaset-xh])*\\$3/1000)+((\\n[diaset-t\\$1]-\\n[diaset-u\\$1])*\\$4/1000)+(\\$6u*1m/1000u))'\R'diaset-k\\$1 ((\\n[diaset-r\\$1]+(30u*1m/1000u)-(\\n[diaset-xh]/2))*\\n[diaset-xs]/\\n[diaset-xh]+(\\$5*\w'\[\\$1]'/1000)+(\\$7u*1m/1000u))'\R'diaset-w\\$1 (\\n[diaset-p]*\\$2/1000)'\Z'\h'-(\w'\[\\$1]'u/2u)+\\n[diaset-k\\$1]u'\v'-\\n[diaset-r\\$1]u'\D't \\n[diaset-w\\$1]u'\D'l 0 -(50u*\\$8u/1000u*1m/1000u)'\D'a 0 -(65u*\\$8u/1000u*1m/1000u) -(65u*\\$8u/1000u*1m/1000u) 0'\D't -1''
.\" Dot below: the font's dot accent, its top a gap under the letter's lowest ink (argument 3:
.\" the share of the letter's depth it hangs under), moved right by a share of the letter's width.
.ds diaset-below \h'0*\w'\[\\$2]'u'\R'diaset-r\\$1 (\\n[rst]+(\\$3*\\n[diaset-b\\$1]/1000)+(\\$5u*1m/1000u))'\R'diaset-k\\$1 (((\\$6*\\n[diaset-xh]/1000)-(\\n[diaset-r\\$1]*7/8))*\\n[diaset-xs]/\\n[diaset-xh]+(\\$4*\w'\[\\$1]'/1000))'\Z'\h'-(\w'\[\\$1]'u+\w'\[\\$2]'u/2u)+\\n[diaset-k\\$1]u'\v'\\n[diaset-r\\$1]u'\[\\$2]'
.\" Horn: the font's comma, scaled to a height of a share of the x's (argument 5), its top a
.\" share of the full stop's height above the letter's (4), its middle a length left of the
.\" letter's right side (3), so that its tail joins the shoulder.
.ds diaset-horn \h'0*\w'\[\\$2]'u'\R'diaset-f\\$1 (\\n[diaset-xh]*\\$5/(\\n[rst]-\\n[rsb]>?1)<?1000)'\h'0*\w'\H'\\n[.ps]u*\\n[diaset-f\\$1]u/1000u'\[\\$2]\H'\\n[diaset-h]u''u'\R'diaset-r\\$1 (\\n[diaset-t\\$1]+(\\n[diaset-p]*\\$4/1000)-\\n[rst])'\R'diaset-k\\$1 (\\n[diaset-r\\$1]*\\n[diaset-xs]/\\n[diaset-xh]-(\w'\[\\$2]'/2)-(\\$3u*1m/1000u))'\Z'\h'\\n[diaset-k\\$1]u'\v'-\\n[diaset-r\\$1]u'\H'\\n[.ps]u*\\n[diaset-f\\$1]u/1000u'\[\\$2]\H'\\n[diaset-h]u''
.\" Bar: the macron through the stem, its middle at a share of the letter's height and of the
.\" x's, and of the letter's width; the macron is taken as thick as half the full stop.
.ds diaset-bar \h'0*\w'\[\\$2]'u'\R'diaset-r\\$1 (\\n[rst]-(\\n[diaset-p]/4)-(\\$4*\\n[diaset-t\\$1]/1000)-(\\$5*\\n[diaset-xh]/1000))'\R'diaset-k\\$1 (0-\\n[diaset-r\\$1]*\\n[diaset-xs]/\\n[diaset-xh])'\Z'\h'-(\w'\[\\$1]'u*(1000u-\\$3u)/1000u)-(\w'\[\\$2]'u/2u)+\\n[diaset-k\\$1]u'\v'\\n[diaset-r\\$1]u'\[\\$2]'
)";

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
