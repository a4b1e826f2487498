// Warnings for likely mistakes: each on standard error with its file and line, and nothing else
// changed.
#include "letters/letters.hpp"
#include "run.hpp"
#include "syllable/syllable.hpp"
#include "utf8/utf8.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string warning(int line, const std::string& text) {
  return "diaset: in:" + std::to_string(line) + ": warning: " + text + "\n";
}

std::string no_word(int line, const std::string& typed, const std::string& read,
                    const std::string& literal,
                    const std::string& what = "which is no Vietnamese word") {
  return warning(line, "\"" + typed + "\" reads as \"" + read + "\", " + what + "; write \"" +
                           literal + "\" if the marks are meant literally");
}

std::string escape_warning(int line, char c) {
  return warning(line, std::string("\"\\") + c + "\" is written \"" + c +
                           "\": the backslash protects nothing; write a troff escape with a "
                           "doubled backslash, \"\\\\" +
                           c + "\"");
}

const std::string ESCAPE_NAME = "a mark or a crossed d in a troff escape's name";

// The first Vietnamese letter in UTF-8 in VIQR input, as typed and as VIQR spells it.
std::string utf8_in_viqr(int line, const std::string& typed, const std::string& viqr) {
  return warning(line, "\"" + typed + "\" reads as UTF-8, not VIQR; write \"" + viqr +
                           "\" in VIQR, or read UTF-8 input with diaset -u");
}

std::string stop_taken(int line, const std::string& typed, const std::string& read,
                       const std::string& what = "which is no Vietnamese word") {
  const char stop = typed.back();
  const char* name = stop == '.' ? "full stop" : stop == '?' ? "question mark" : "apostrophe";
  return warning(line, "\"" + typed + "\" reads as \"" + read + "\", " + what + "; write \"" +
                           typed.substr(0, typed.size() - 1) + "\\" + stop + "\" if the " + name +
                           " is meant literally");
}

std::string second_tone(int line, const std::string& typed, const std::string& read) {
  return stop_taken(line, typed, read, "a second tone mark in one word");
}

// "ba'o." as read.
const std::string BAO = "b\xC3\xA1\xE1\xBB\x8D";

// A word list of a few syllables, in UTF-8 as Debian's is, some with a slash and flags.
const std::string WORDS = "8\nh\xE1\xBB\x8D\nch\xE1\xBB\x8B/A\nTh\xE1\xBB\x8B\nho\xC3\xA1\n"
                          "thu\xE1\xBB\xB5\n\xC4\x91i\nqu\xE1\xBB\xB5\n\xE1\xBB\x9F/B\n";
const std::string UNLISTED = "a syllable that the word list words does not have";

struct Case {
  std::string input;
  std::string warnings;
};

// Runs each case as a file of its own, with and without -q, with the word list above: the
// warnings are as given, and the output and the status are the same either way.
void expect_warnings(const Case* cases, std::size_t count, const std::string& options) {
  const Scratch s;
  s.write("words", WORDS);
  for (std::size_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    s.write("in", c.input);
    const Outcome warned = s.run("DIASET_WORDS=words $DIASET " + options + " in");
    const Outcome quiet = s.run("DIASET_WORDS=words $DIASET -q " + options + " in");
    EXPECT_EQ(warned.err, c.warnings) << c.input;
    EXPECT_EQ(quiet.err, "") << c.input;
    EXPECT_EQ(warned.out, quiet.out) << c.input;
    EXPECT_EQ(warned.status, 0) << c.input;
  }
}

TEST(Warnings, EachSlipGivesOneWarning) {
  const Case cases[] = {
      // Words that marks and crossed d's make no Vietnamese of.
      {"Please address the middle ladder\n", no_word(1, "address", "ađress", "ad\\dress") +
                                                 no_word(1, "middle", "miđle", "mid\\dle") +
                                                 no_word(1, "ladder", "lađer", "lad\\der")},
      {"x\nrun dd(1)\n", no_word(2, "dd", "đ", "d\\d")},
      {"e.g. README.md\n",
       no_word(1, "e.g", "ẹg", "e\\.g") + no_word(1, "README.md", "READMẸmd", "README\\.md")},
      {"see example.org, O'Reilly's\n", no_word(1, "example.org", "examplẹorg", "example\\.org") +
                                            no_word(1, "O'Reilly's", "ÓReillýs", "O\\'Reilly\\'s")},
      // A second tone in one run of vowels, where it is punctuation.
      {"Ho^m nay ba'o. No^.i.\n",
       second_tone(1, "ba'o.", BAO) + second_tone(1, "No^.i.", "N\xE1\xBB\x99\xE1\xBB\x8B")},
      {"x\nna`o? ba'o'\n", second_tone(2, "na`o?", "n\xC3\xA0\xE1\xBB\x8F") +
                               second_tone(2, "ba'o'", "b\xC3\xA1\xC3\xB3")},
      {"i.e. tra^`n\n", second_tone(1, "i.e.", "\xE1\xBB\x8B\xE1\xBA\xB9")},
      // A mark the vowel could not take, inside a word.
      {"Ho^m nay ba''o.\n", no_word(1, "ba''o.", "bá'ọ", "ba\\''o\\.")},
      // troff's own syntax: a unit after a number, a crossed d in a request's name.
      {"\\\\h'0.5i'x\n",
       no_word(1, "\\\\h'0.5i'", "\\\\h'0.5í", "\\\\h'0.5i\\'", "a mark on a number's unit")},
      {".sp 2i.\n", no_word(1, ".sp 2i.", ".sp 2ị", ".sp 2i\\.", "a mark on a number's unit")},
      {".Dd $Mdocdate$\n", no_word(1, ".Dd", ".Đ", ".D\\d", "a crossed d in a request's name")},
      // The same in the name an escape takes, which the filter breaks as anywhere.
      {"\\\\(a. \\\\*[ddi]\n", no_word(1, "\\\\(a.", "\\\\(ạ", "\\\\(a\\.", ESCAPE_NAME) +
                                   no_word(1, "\\\\*[dd", "\\\\*[đ", "\\\\*[d\\d", ESCAPE_NAME)},
      // The escapes' table says which take a name: \O does; \K is none of troff's, and what
      // follows it is text.
      {"\\\\Odd \\\\Ke^\n", no_word(1, "\\\\Odd", "\\\\O\xC4\x91", "\\\\Od\\d", ESCAPE_NAME)},
      // A backslash that protects nothing.
      {"\\fBx\\fP\n", escape_warning(1, 'f') + escape_warning(1, 'f')},
      {"a\n\\fB \\(em \\& .\\\"\n", escape_warning(2, 'f') + escape_warning(2, '(') +
                                        escape_warning(2, '&') + escape_warning(2, '"')},
      // A parenthesis after a vowel is protected; after anything else, troff's escape was meant.
      {"ta\\(i) date\\(1) tin\\(i)\n", escape_warning(1, '(')},
      // UTF-8 letters: the first named, first, once, and with no advice on backslashes; other
      // characters are none.
      {"\\fB \xE2\x80\x9Cx\xE2\x80\x9D\nVi\xE1\xBB\x87t Nam \xC4\x91i\nba'o.\n",
       utf8_in_viqr(2, "\xE1\xBB\x87", "e^.") + second_tone(3, "ba'o.", BAO)},
      {"x\ncaf\xC3\xA9 \xC3\xA0\n", utf8_in_viqr(2, "\xC3\xA9", "e'")},
      {"\xC4\x91", utf8_in_viqr(1, "\xC4\x91", "dd")},
      // A combining mark, with the vowel it stands on.
      {"x\nthe\xCC\x82 \xCC\x81\n", utf8_in_viqr(2, "e\xCC\x82", "e^")},
      {"x \xCC\x81\n", utf8_in_viqr(1, "\xCC\x81", "'")},
      // The same, long enough for the fast path, after a slip on the line before.
      {"\n\nba'o. " + std::string(80, 'x') + "\n\xE1\xBB\x87 " + std::string(80, 'y') + "\n",
       utf8_in_viqr(4, "\xE1\xBB\x87", "e^.") + second_tone(3, "ba'o.", BAO)},
  };
  expect_warnings(cases, std::size(cases), "");
}

// A full stop or a question mark that a vowel took as its tone where its rhyme has none, or that
// makes a syllable no word of the list has; a tone after a final consonant; marks in the name of
// troff's \e; and the pieces of transliterations.
TEST(Warnings, SentenceEndsTakenAsTonesAndMisplacedMarksGiveOneWarning) {
  const Case cases[] = {
      {"Chu'ng ta ye^u nhau.\n", stop_taken(1, "nhau.", "nha\xE1\xBB\xA5")},
      {"DDa^y la` nha` to^i.\n", stop_taken(1, "to^i.", "t\xC3\xB4\xE1\xBB\x8B")},
      {"x\nAnh ddi dda^u?\n", stop_taken(2, "dda^u?", "\xC4\x91\xC3\xA2\xE1\xBB\xA7")},
      {"No' o+? Ha` Tay. Kho+i.\n",
       stop_taken(1, "Tay.", "Ta\xE1\xBB\xB5") + stop_taken(1, "Kho+i.", "Kh\xC6\xA1\xE1\xBB\x8B")},
      // Only the list knows: at a space, a line's end and the file's end, and not after one.
      {"To^i muo^'n ddi. HO. chi.\nthi. vi.",
       stop_taken(1, "ddi.", "\xC4\x91\xE1\xBB\x8B", UNLISTED) +
           stop_taken(2, "vi.", "v\xE1\xBB\x8B", UNLISTED)},
      {"gi.\tgi.,\n", ""},
      // Not in a troff comment, even one that starts a block before; after a font's escape, yes.
      {".\\\\\" To^i ddi.\nx " + std::string(70000, 'x') + " \\\\\" ddi.\n\\\\fBddi. x\n",
       stop_taken(3, "ddi.", "\xC4\x91\xE1\xBB\x8B", UNLISTED)},
      // The i of gi and the u of qu are the initial's: a tone on the vowel after is its place.
      {"gia` quay.\n", stop_taken(1, "quay.", "qua\xE1\xBB\xB5")},
      // A tone after the final consonant, but a full stop or question mark there ends a sentence.
      {"Nguye^n~ tha^n' hoan`, tha^n. tha^n?\n",
       warning(1, "\"Nguye^n~\" reads as \"Nguy\xC3\xAAn~\", a tone after the final consonant; "
                  "write \"Nguye^~n\" to set it on the vowel") +
           warning(1, "\"tha^n'\" reads as \"th\xC3\xA2n'\", a tone after the final consonant; "
                      "write \"tha^'n\" to set it on the vowel")},
      // troff's \e: a mark after it breaks it; protected, the mark is no slip.
      {"\\\\e. \\\\e^ \\\\e\\. \\\\e\\( \\\\(ga.\n",
       no_word(1, "\\\\e.", "\\\\\xE1\xBA\xB9", "\\\\e\\.", ESCAPE_NAME) +
           no_word(1, "\\\\e^", "\\\\\xC3\xAA", "\\\\e\\^", ESCAPE_NAME) +
           no_word(1, "\\\\(ga.", "\\\\(g\xE1\xBA\xA1", "\\\\(ga\\.", ESCAPE_NAME)},
      // Transliterations may break the native rules; a slip inside one is still one.
      {"An-ge^-ri, Che^-dd, ge^-la\nge^ a-ge^'x\n",
       no_word(2, "ge^", "g\xC3\xAA", "ge\\^") +
           no_word(2, "ge^'x", "g\xE1\xBA\xBFx", "ge\\^\\'x")},
  };
  expect_warnings(cases, std::size(cases), "");
}

// A word before a stop, once found in the list, is known again from its bytes alone: each line's
// warnings are the same in a file of its own, where every word is read whole, as after the others
// twice over, where each word was met before; so is the byte-by-byte path's reading at a block's
// start. The lines hold words the list has and lacks, in other cases and with other stops, runs
// of letters of 7 to 9 bytes before a stop, bytes next to the letters' ranges, and words
// that a comment, an escape or another warning make no slip of, which must not be known as
// listed.
TEST(Warnings, AWordBeforeAStopWarnsAlikeWhereverItWasMetBefore) {
  const std::string lines[] = {
      "Cu+ 2 ho. ddi. chi. ba^.",
      "Cu+ 2 Ho. DDi. CHI. BA^.",
      "Cu+ 2 ho? ddi? chi? ba^?",
      "Cu+ 2 xxxxddi. xxxxxddi.",
      "Cu+ 2 xxxxxxddi. xxxxxxxddi.",
      "Cu+ 2 @ddi. [ddi. `ddi.",
      "Cu+ 2 {ddi. /ddi. \xE2\x80\x9C"
      "ddi.",
      "Cu+ 2 \\\\\" ddi. ho.",
      "Cu+ 2 \\ddi. \\\\fBddi.",
      "Cu+ 2 ba'o. ddi. thuy.",
      "Cu+ 2 ngu+o+. ddu+o+. quy.",
      "ddi. ho. Ho.",
  };
  const Scratch s;
  s.write("words", WORDS);
  std::string together, expected;
  for (int round = 0; round < 2; ++round)
    for (const std::string& line : lines) {
      s.write("in", line + "\n");
      const std::string alone = s.run("DIASET_WORDS=words $DIASET in 2>&1 >/dev/null").out;
      together += line + "\n";
      // Each warning of line 1 is of the line at hand.
      const std::string at =
          "in:" + std::to_string(std::count(together.begin(), together.end(), '\n')) + ":";
      std::istringstream warnings(alone);
      for (std::string w; std::getline(warnings, w);)
        expected += w.substr(0, w.find("in:1:")) + at + w.substr(w.find("in:1:") + 5) + "\n";
    }
  EXPECT_NE(expected.find(UNLISTED), std::string::npos);
  s.write("in", together);
  EXPECT_EQ(s.run("DIASET_WORDS=words $DIASET in 2>&1 >/dev/null").out, expected);
}

TEST(Warnings, ValidTextGivesNone) {
  const Case cases[] = {
      // Escapes that protect, one tone to a syllable, doubled backslashes.
      {"ba'o\\. Ta.i sao\\? a\\' a^\\' \\dd \\\\fB \\\\(em .\\\\\" x.\n", ""},
      // A backslash before a mark that no vowel would have taken, which it does no harm.
      {"dde^'n 5\\. ddo.c\\. Kho^ng\\? (a)\\? x\\~y don\\'t \\^ \\+\n", ""},
      {"ca'ch vie^'t. Ngu+o+`i ta ddi\\. Nguye^~n Va(n Thu+o+`ng, Khuye^'n, tho+`i, qua^`n.\n", ""},
      // Marks after a vowel that took its tone: quotes, and sentences with no space after them.
      {"``ca'' 'Ha`'. no'.Tha^'y chu+a?Ro^`i\n", ""},
      // Syllables run together in capitals, and across changes of case.
      {"MA~SO^'U+'NGDU.NG DDIE^`UKHIE^?N TU+`KHO'A ma'y o+?o+~a la^`n(ma(.c\n", ""},
      {"%sDDa^y TIE^`N_TO^'ab Vie^.tNam\n", ""},
      // Loanwords with hyphens, abbreviations, the letter named.
      {"O^-xtra^y-li-a, Ma't-xco+-va, ra-ddi-o^, ki-lo^-me't; tbi`nh, DD.SO^', TDD; chu+~ dd:\n",
       ""},
      // A full stop or question mark that is the tone where the rhyme has it, in both places
      // where usage differs; escaped ones; and one after a vowel that took its tone.
      {"Nguye^~n Thi. Minh Khai\\. Ho. ddi ho.c. Ca'm o+n chi..\nho'a hoa'. thu?y thuy. ho`e hoe`\n"
       "Ho'a\\? Thuy. quy' quy. gia` gi`. Ddi dda^u\\? nhau\\. e? o^.\nHo.",
       ""},
      // troff: requests, escapes with names, comments, numbers without marks.
      {".TH VI^E.T 1\n.B Tie^'ng\n\\\\fBVie^.t\\\\fP \\\\f(BIna`y\\\\fP \\\\[u1EC7] \\\\*[Lq]\n"
       ".\\\\\" ba'o. e.g.\n.sp 0.5i\n",
       ""},
      // Lines that name troff's file, as soelim writes them: a name is no word, and its bytes
      // no slip, in VIQR or UTF-8, to the file's end.
      {".lf 1 ./note.viqr\n'lf 2 add\n.  lf 3 appendix.a \\fB\n.lf 4 ./ghi-ch\xC3\xBA\n.lf 5 ba'o.",
       ""},
  };
  expect_warnings(cases, std::size(cases), "");
}

TEST(Warnings, ReadAsUtf8OnlyVIQRWithoutUtf8LettersIsWarnedOf) {
  const std::string hint = "\"Vie^.t\" reads as VIQR, not UTF-8; read VIQR input without -u";
  const Case cases[] = {
      {"x\nTie^'ng Vie^.t co' da^'u.\nNgu+o+`i\n", warning(2, "\"Tie^'ng\" reads as VIQR, not "
                                                              "UTF-8; read VIQR input without -u")},
      {"a\\fBb\\fP\n\nVie^.t\n", warning(3, hint)},
      // English punctuation after vowels is no VIQR; nor is VIQR beside UTF-8 letters.
      {"e.g. I'm here? Go. a+b\n", ""},
      {"Vie^.t Vi\xE1\xBB\x87t\n", ""},
      // Bytes that are not UTF-8 pass through as they came.
      {"Vi\xE1\xBB\x87t \xFF\n", ""},
  };
  expect_warnings(cases, std::size(cases), "-u");
}

TEST(Warnings, WithGlyphNamesEachLineOfBytesThatAreNotUtf8GivesOne) {
  const auto not_utf8 = [](int line, const std::string& bytes) {
    return warning(line, bytes + " not UTF-8; such bytes on this line are written as \\[uFFFD]; "
                                 "convert a file in another encoding to UTF-8 first (iconv -t "
                                 "UTF-8)");
  };
  // Read blocks after the first, whose letters end the other warnings' reading.
  std::string long_file = "Vi\xE1\xBB\x87t\n";
  for (int i = 0; i < 40000; ++i) long_file += "dong\n";
  std::string many;
  for (int i = 0; i < 150; ++i) many += "\xFF\n";
  std::string first_hundred;
  for (int i = 1; i <= 100; ++i) first_hundred += not_utf8(i, "byte FF is");
  const Case cases[] = {
      {"ok\nt\xE9t\xE9 \xE2\x80\n\n\xC3", not_utf8(2, "byte E9 is") + not_utf8(4, "byte C3 is")},
      {"\xE2\x80x \xFF\n", not_utf8(1, "bytes E2 80 are")},
      // After the warning of the file's mode, which changes what the rest mean.
      {"\xFF Vie^.t\n",
       warning(1, "\"Vie^.t\" reads as VIQR, not UTF-8; read VIQR input without -u") +
           not_utf8(1, "byte FF is")},
      {long_file + "x\xC0\n", not_utf8(40002, "byte C0 is")},
      {many, first_hundred + "diaset: in: warning: 50 more warnings left unsaid\n"},
      // A byte-order mark starting the file says it is UTF-8, and is dropped.
      {"\xEF\xBB\xBFVi\xE1\xBB\x87t\n", ""},
  };
  expect_warnings(cases, std::size(cases), "-u -g");
}

// A file named by a long path, 200 bytes, has each warning whole, to the advice that ends it.
TEST(Warnings, ALongFileNameKeepsEachWarningWhole) {
  const std::string folder = std::string(100, 'a') + "/" + std::string(91, 'b');
  const std::string name = folder + "/in.viqr";
  ASSERT_EQ(name.size(), 200u);
  struct Long {
    std::string input, options, warning;
  };
  const Long cases[] = {
      {"Please address it\n", "", no_word(1, "address", "ađress", "ad\\dress")},
      {"\\fBx\n", "", escape_warning(1, 'f')},
      {"ba'o. \n", "", second_tone(1, "ba'o.", BAO)},
      {"x\xC0\n", "-u -g",
       warning(1, "byte C0 is not UTF-8; such bytes on this line are written as \\[uFFFD]; convert "
                  "a file in another encoding to UTF-8 first (iconv -t UTF-8)")},
  };
  const Scratch s;
  ASSERT_EQ(s.run("mkdir -p " + folder).status, 0);
  for (const Long& c : cases) {
    s.write(name, c.input);
    const std::string expected =
        "diaset: " + name + c.warning.substr(std::string("diaset: in").size());
    EXPECT_EQ(s.run("$DIASET " + c.options + " " + name + " >/dev/null").err, expected) << c.input;
  }
}

TEST(Warnings, TheExamplesAndTheCorpusGiveNone) {
  const Scratch s;
  std::string text = read_file(std::string(DIASET_SOURCE_DIR) + "/examples/sample.viqr");
  for (int i = 0; i < 200; ++i) text += "Mu`a thu Ha` No^.i, ddu+o+`ng pho^' \\\\fBvui\\\\fP.\n";
  s.write("in", text);
  Outcome r = s.run("$DIASET in >/dev/null");
  EXPECT_EQ(r.err, "");
  r = s.run("$DIASET -u " + shell_word(DIASET_SOURCE_DIR "/examples/sample.utf8") + " >/dev/null");
  EXPECT_EQ(r.err, "");
  // Real Vietnamese text, where the tree, or the tree of its worktrees, has it beside it: with
  // the installed word list, and without one.
  const std::string shared = shared_folder();
  NEED_SHARED_FOLDER(shared);
  const std::string corpus = shared + "/corpus/messages.";
  for (const char* words : {"", "DIASET_WORDS= "}) {
    r = s.run(std::string(words) + "$DIASET " + shell_word(corpus + "viqr") + " >/dev/null && " +
              words + "$DIASET -u " + shell_word(corpus + "utf8") + " >/dev/null");
    EXPECT_EQ(r.err, "") << words;
    EXPECT_EQ(r.status, 0);
  }
}

// UTF-8 troff source as VIQR, by the letter table: each Vietnamese letter as its spelling, and
// a backslash before each byte the filter would otherwise take (a mark after a vowel, a d after
// a d, a backslash).
std::string to_viqr(std::string_view utf8) {
  std::string viqr;
  char last = 0; // the last byte written: a vowel or a d that the next byte might join
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t size = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = size == 1 ? lead : lead & (0x3Fu >> (size - 1));
    for (std::size_t k = 1; k < size && i + k < utf8.size(); ++k)
      code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    const int letter = size > 1 ? diaset::letter_of_code(code) : -1;
    if (letter >= 0) {
      const diaset::Letter& l = diaset::LETTERS[static_cast<std::size_t>(letter)];
      viqr += diaset::viqr_spelling(l);
      last = l.modifier == '-' ? 0 : 'a';
    } else {
      const char c = utf8[i];
      const bool taken = (diaset::MARKS.find(c) != std::string_view::npos && last == 'a') ||
                         ((c | 0x20) == 'd' && last == 'd') || c == '\\';
      if (taken) viqr += '\\';
      viqr.append(utf8.substr(i, size));
      last = diaset::VOWELS.find(c) != std::string_view::npos ? 'a'
             : (c | 0x20) == 'd' && !taken                    ? 'd'
                                                              : 0;
    }
    i += size;
  }
  return viqr;
}

TEST(Warnings, DebiansVietnameseManPagesInVIQRGiveNone) {
  const Scratch s;
  const Outcome pages = s.run("ls /usr/share/man/vi/man*/*.gz 2>/dev/null");
  if (pages.out.empty()) GTEST_SKIP() << "no Vietnamese man pages";
  std::string names;
  for (std::size_t at = 0, end; (end = pages.out.find('\n', at)) != std::string::npos;
       at = end + 1) {
    const std::string page = pages.out.substr(at, end - at);
    const std::string name = "page" + std::to_string(at);
    s.write(name, to_viqr(s.run("zcat '" + page + "'").out));
    names += " " + name;
  }
  for (const char* words : {"", "DIASET_WORDS= "}) {
    const Outcome r = s.run(std::string(words) + "$DIASET" + names + " >/dev/null");
    EXPECT_EQ(r.err, "") << words;
    EXPECT_EQ(r.status, 0);
  }
}

// Every word of the installed word list, converted to VIQR by the filter itself, as it stands,
// capitalized and in capitals: each is Vietnamese, with the list and without it. Its few
// abbreviations (HĐND) are words too.
TEST(Warnings, EveryWordOfTheWordListInVIQRGivesNone) {
  const std::string list = read_file(DIASET_WORD_LIST);
  if (list.empty()) GTEST_SKIP() << "no word list at " DIASET_WORD_LIST " (hunspell-vi)";
  // A count, then a word a line, with its flags after a slash.
  std::string words;
  for (std::size_t at = list.find('\n') + 1, end; (end = list.find('\n', at)) != std::string::npos;
       at = end + 1) {
    const std::string line = list.substr(at, end - at);
    words += line.substr(0, line.find('/')) + "\n";
  }
  const Scratch s;
  s.write("words", words);
  const Outcome viqr = s.run("$DIASET -u -V words");
  ASSERT_EQ(viqr.status, 0) << viqr.err;
  std::string capitalized, capitals;
  for (std::size_t i = 0; i < viqr.out.size(); ++i) {
    const char c = viqr.out[i];
    const bool first = i == 0 || viqr.out[i - 1] == '\n';
    const char capital = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
    capitalized += first ? capital : c;
    capitals += capital;
  }
  s.write("words.viqr", viqr.out);
  s.write("capitalized", capitalized);
  s.write("capitals", capitals);
  for (const char* with : {"", "DIASET_WORDS= "}) {
    const Outcome r =
        s.run(std::string(with) + "$DIASET words.viqr capitalized capitals >/dev/null");
    EXPECT_EQ(r.err, "") << with;
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Warnings, AWordListIsReadFromARegularFileOfAnyLineEndsAndFormElseToldOf) {
  // Each run is bounded in time and memory, so that one that reads an endless list fails rather
  // than fill the machine.
#if defined(DIASET_SANITIZED)
  const std::string limit = "timeout 5 ";
#else
  const std::string limit = "ulimit -v 1000000; timeout 5 ";
#endif
  const Scratch s;
  s.write("in", "ddi. nhau\\.\n");
  s.write("words", WORDS);
  s.run("sed 's/$/\\r/' words >crlf && python3 -c \"import sys, unicodedata; "
        "sys.stdout.write(unicodedata.normalize('NFD', open('words').read()))\" >nfd && "
        "mkfifo fifo && mkdir folder && truncate -s 500M big && cp words locked && "
        "chmod 0 locked");
  const std::string whole = s.run("DIASET_WORDS= $DIASET in").out;
  struct Case {
    std::string list, input, trouble; // no trouble: the list is used
  };
  std::vector<Case> cases = {
      {"words", "in", ""},
      {"crlf", "in", ""},
      {"nfd", "in", ""},
      {"missing", "in", "No such file or directory"},
      {"/dev/zero", "in", "it is a character device, not a regular file"},
      {"/dev/urandom", "in", "it is a character device, not a regular file"},
      {"fifo", "in", "it is a pipe, not a regular file"},
      {"folder", "in", "it is a directory, not a regular file"},
      {"big", "in", "it is larger than 4 MiB"},
      {"/dev/stdin", "/dev/stdin", "it is a pipe, not a regular file"},
      // A file that is also filtered is never read as the list, by any name.
      {"/dev/stdin", "/dev/stdin <in", "it is one of the files to filter"},
      {"/dev/stdin", "- <in", "it is one of the files to filter"},
      {"in", "in", "it is one of the files to filter"},
  };
  // The superuser reads any file.
  if (s.run("id -u").out != "0\n") cases.push_back({"locked", "in", "Permission denied"});
  for (const Case& c : cases) {
    // Standard input is a pipe, or the file in.
    const std::string run = "cat in | DIASET_WORDS=" + c.list +
                            " timeout 5 /usr/bin/time -f '%e %M' -o usage $DIASET " + c.input;
    const Outcome r = s.run(limit + run);
    EXPECT_EQ(r.out, whole) << c.list << ": " << c.input;
    EXPECT_EQ(r.status, 0) << c.list << ": " << c.input;
    const std::string used =
        "diaset: in:1: warning: \"ddi.\" reads as \"\xC4\x91\xE1\xBB\x8B\", a syllable "
        "that the word list " +
        c.list +
        " does not have; write \"ddi\\.\" "
        "if the full stop is meant literally\n";
    EXPECT_EQ(r.err, c.trouble.empty() ? used
                                       : "diaset: warning: cannot read the word list " + c.list +
                                             ": " + c.trouble + "\n")
        << c.list << ": " << c.input;
    double seconds = 99;
    long kib = 1 << 30;
    std::istringstream(read_file(s.path("usage"))) >> seconds >> kib;
    EXPECT_LT(seconds, 1.0) << c.list;
#if !defined(DIASET_SANITIZED)
    EXPECT_LT(kib, 20 * 1024) << c.list;
#endif
  }
  // UTF-8 input takes no stop for a tone, and asks no list.
  s.write("utf8", "\xC4\x91i.\n");
  const Outcome r = s.run("DIASET_WORDS=missing $DIASET -u utf8");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(Warnings, CountLinesAcrossReadBlocksAndFromOneInEachFile) {
  // Lines of plain text, long enough for several read blocks, with a slip at chosen lines: in
  // the fast path, with its vowel the last byte of a block and its tone the first of the next,
  // and with its tone the last byte of a block.
  const std::size_t block = 64 * 1024;
  std::string text;
  int line = 1;
  const auto add_line = [&](const std::string& l) {
    text += l + "\n";
    ++line;
  };
  while (text.size() < 5000) add_line("mot dong chu binh thuong, khong dau");
  const int first = line;
  add_line("o day ba'o. roi");
  while (text.size() < block - 40) add_line("dong nua");
  text += std::string(block - 5 - text.size(), 'x') + " ba'o";
  const int straddling = line;
  text += ". sau\n";
  ++line;
  while (text.size() < 2 * block - 40) add_line("va dong nua");
  text += std::string(2 * block - 6 - text.size(), 'x') + " ba'o.";
  const int ending = line;
  text += " sau\n";
  ++line;
  while (text.size() < 3 * block) add_line("va dong nua");
  const int last = line;
  add_line("cuoi na`o?");
  const Scratch s;
  s.write("in", text);
  s.write("second", "\n\nba'o.\n");
  const Outcome r = s.run("$DIASET in second in >/dev/null");
  const auto at = [&](const std::string& file, int n, const std::string& word,
                      const std::string& read) {
    return "diaset: " + file + second_tone(n, word, read).substr(std::string("diaset: in").size());
  };
  const std::string nao = "n\xC3\xA0\xE1\xBB\x8F";
  const std::string in = at("in", first, "ba'o.", BAO) + at("in", straddling, "ba'o.", BAO) +
                         at("in", ending, "ba'o.", BAO) + at("in", last, "na`o?", nao);
  EXPECT_EQ(r.err, in + at("second", 3, "ba'o.", BAO) + in);
}

TEST(Warnings, AMillionSlipsGiveABoundedCount) {
  const Scratch s;
  Outcome r = s.run("yes \"ba'o. \\\\fB\" | head -n 1000000 >in && $DIASET in >/dev/null");
  // The first hundred, then one line for the rest; the advice on backslashes counts apart.
  const std::string first = second_tone(1, "ba'o.", BAO) + escape_warning(1, 'f');
  EXPECT_EQ(r.err.substr(0, first.size()), first);
  const std::string tail = "diaset: in: warning: 1999900 more warnings left unsaid\n";
  ASSERT_GE(r.err.size(), tail.size());
  EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 101);
}

TEST(Warnings, NoMessageIsCutShortOrRunIntoTheNext) {
  // A word list at a long path, which its warnings name, and a file of a long name with more
  // warnings than are given, whose count the next file's failure follows.
  const Scratch s;
  const std::string folder(200, 'w'), name(200, 'n');
  s.run("mkdir " + folder);
  s.write(folder + "/words", WORDS);
  std::string slips = "ddi.\n";
  for (int i = 0; i < 150; ++i) slips += "ba'o.\n";
  s.write(name, slips);
  const Outcome r =
      s.run("DIASET_WORDS=" + folder + "/words $DIASET " + name + " missing >/dev/null");
  const std::string first = "diaset: " + name +
                            ":1: warning: \"ddi.\" reads as \"\xC4\x91\xE1\xBB\x8B\", " +
                            "a syllable that the word list " + folder + "/words does not have; " +
                            "write \"ddi\\.\" if the full stop is meant literally\n";
  const std::string last =
      "diaset: " + name + ": warning: 51 more warnings left unsaid\nCannot open file missing\n";
  EXPECT_EQ(r.err.substr(0, first.size()), first);
  ASSERT_GE(r.err.size(), last.size());
  EXPECT_EQ(r.err.substr(r.err.size() - last.size()), last);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 102);
}

// The model itself: syllables it spells end where a word may, and words of other tongues do not.
TEST(Syllables, TheModelTakesVietnameseAndNotItsLookalikes) {
  const diaset::WordAutomaton words = diaset::build_word_automaton();
  const auto ends = [&](const std::string& text) {
    std::size_t state = 1;
    for (const char c : text)
      if (diaset::MODIFIERS.find(c) == std::string_view::npos)
        state =
            words
                .next[state * diaset::WORD_SYMBOLS +
                      static_cast<std::size_t>(diaset::WORD_SYMBOL[static_cast<unsigned char>(c)])];
    return words.ends[state];
  };
  for (const char* good : {"nghie^`ng", "khuya",     "ngoe^'o",  "thuo+?", "qua^`n",
                           "gi`",       "gia'",      "hoa`",     "ho`a",   "thu?y",
                           "thuy?",     "DDu+o+`ng", "Nguye^~n", "ke^'t",  "tu+o+ngddu+o+ng",
                           "xoong",     "oa`m",      "xtra^y",   "xco+",   "quy't",
                           "Quy`nh",    "quy.t",     "HDDND"})
    EXPECT_TRUE((ends(good) & diaset::Syllables) != 0) << good;
  // A run of syllables may split where a word does not (ba'o. is ba' and o.), and consonants
  // alone are an abbreviation (ngh); these make no run at all.
  // A y with a final is qu's alone; a plain d joins an abbreviation after two consonants.
  for (const char* bad :
       {"ce", "ki'x", "a'ddress", "e.g", "dd", "o'r", "sparse.", "ty'nh", "giy't", "ddd"})
    EXPECT_FALSE((ends(bad) & diaset::Syllables) != 0) << bad;
  EXPECT_TRUE((ends("dd") & diaset::Abbreviated) != 0);
  // A full stop or question mark read as a tone where the syllable's vowels have none, though
  // two syllables spell it (nha and u.), is known for a slip; where they have one, it is not.
  for (const char* misplaced :
       {"nhau.", "to^i.", "dda^u?", "Tay.", "Kho+i.", "khuya.", "quay.", "ngu+o+i.", "ddie^."})
    EXPECT_TRUE((ends(misplaced) & diaset::MisplacedStop) != 0) << misplaced;
  for (const char* placed : {"hoa.", "ho.a", "thuy.", "thu.y", "hoe.", "qua.", "gia.", "quy.",
                             "tie^.n", "ba'o.", "ddi."})
    EXPECT_EQ(ends(placed) & (diaset::Syllables | diaset::MisplacedStop), diaset::Syllables)
        << placed;
  // A tone after the final consonant of a syllable that has none.
  for (const char* trailing : {"Nguye^n~", "tha^n'", "hoang`"})
    EXPECT_TRUE((ends(trailing) & diaset::ToneAfterFinal) != 0) << trailing;
  EXPECT_FALSE((ends("ha`n'") & diaset::ToneAfterFinal) != 0);
}

} // namespace
