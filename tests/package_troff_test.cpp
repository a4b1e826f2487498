// What groff and its macro packages make of the letters beyond setting them: capitals, where they
// upper-case text, and the PDF outline and document information they make of titles and headings.
#include "letters/letters.hpp"
#include "run.hpp"
#include "utf8/utf8.hpp"
#include "words.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string MACROS = "-M " + shell_word(DIASET_TMAC_DIR) + " -mdiaset";
const std::string SITE_FONT = shell_word(DIASET_SITE_FONT); // as the shell reads it

// Every letter, small and capital, each a word of its own, after a few words.
std::string every_letter() {
  std::string line = "M\xc3\xb4 t\xe1\xba\xa3:";
  for (const diaset::Letter& letter : diaset::LETTERS) {
    line += ' ';
    diaset::put_utf8(line, letter.code);
  }
  return line;
}

// The two ways into groff: the filter's -u -g, and the macro file; {FILE} is the document.
const std::string WAYS[] = {"$DIASET -u -g {FILE} | groff ", "groff -k -Kutf8 "};

std::string with(std::string text, const std::string& name, const std::string& value) {
  for (std::size_t at; (at = text.find(name)) != std::string::npos;)
    text.replace(at, name.size(), value);
  return text;
}

// The command that runs a document through groff one way, with the options given.
std::string groff(const std::string& way, const std::string& options) {
  if (way.starts_with("groff")) return way + options + " " + MACROS + " doc";
  return with(way, "{FILE}", "doc") + options;
}

// The text in capitals, as Python has them.
std::string upper(const Scratch& s, const std::string& text) {
  s.write("lower", text);
  return s.run("python3 -c 'import sys; sys.stdout.write(sys.stdin.read().upper())' <lower").out;
}

// Whether this groff has .stringup (groff 1.23 on), which -man -rCS=1 and mdoc use.
bool has_stringup(const Scratch& s) {
  return s.run("printf '.ds x a\\n.stringup x\\n.tm \\\\*x\\n' | groff -z").err == "A\n";
}

// The small letters, in four words: short enough for a running head.
std::string small_letters() {
  std::string words;
  std::size_t count = 0;
  for (const diaset::Letter& letter : diaset::LETTERS) {
    if (letter.base < 'a') continue;
    if (count++ % 17 == 0 && !words.empty()) words += ' ';
    diaset::put_utf8(words, letter.code);
  }
  return words;
}

// A document that upper-cases {LINE}, every letter, or {HEAD}, the small letters; the groff
// options it needs and whether it needs .stringup; mom's terminal output wants its typewriter
// style.
struct Capitalizing {
  const char* name;
  const char* document;
  const char* options;
  bool stringup;
};

const Capitalizing CAPITALIZINGS[] = {
    {"stringup", ".ds x {LINE}\n.stringup x\n\\*x\n", "", true},
    {"man", ".TH T 1\n.SH \"{LINE}\"\n", "-man -rCS=1", true},
    {"mdoc", ".Dd January 1, 2024\n.Dt T 1\n.Os\n.Sh {LINE}\n", "-mdoc -rCS=1", true},
    {"mom", ".PRINTSTYLE {STYLE}\n.START\n.CAPS\n{LINE}\n.CAPS OFF\n", "-mom", false},
    {"mom's running head",
     ".HEADER_CENTER \"{HEAD}\"\n.HEADER_CENTER_CAPS\n.PRINTSTYLE {STYLE}\n.START\nx\n"
     ".NEWPAGE\ny\n",
     "-mom", false},
};

// mom warns of its own registers with -ww; it is run with groff's usual warnings.
std::string warnings(const std::string& options) {
  return options.starts_with("-mom") ? "" : " -ww";
}

TEST(Capitals, EveryLetterUpperCasesWhereGroffOrAPackageDoes) {
  const Scratch s;
  const std::string line = every_letter();
  const std::string head = small_letters();
  // The terminal, and the PDF's text where the twins set every letter whole (pdftotext -raw
  // keeps the spaces between letters alone).
  struct Device {
    const char* options; // after the package's
    const char* style;   // mom's
    const char* reader;
  };
  std::vector<Device> devices = {{"-Tutf8 -P-cbou", "TYPEWRITE", ""}};
  if (DIASET_TWINS_BUILT)
    devices.push_back({"-Tpdf -F {SITE}", "TYPESET", " >out.pdf && pdftotext -raw out.pdf -"});
  const bool stringup = has_stringup(s);
  for (const Capitalizing& c : CAPITALIZINGS) {
    if (c.stringup && !stringup) continue;
    const bool whole_line = std::string(c.document).find("{HEAD}") == std::string::npos;
    const std::vector<std::string> capitals = vietnamese_words(upper(s, whole_line ? line : head));
    ASSERT_GT(capitals.size(), 3u);
    for (const Device& device : devices) {
      const std::string options =
          c.options + warnings(c.options) + " " + with(device.options, "{SITE}", SITE_FONT);
      // Where groff sets the document in ASCII without a word (mom's terminal output of groff
      // 1.23 on has messages of its own).
      const std::string document = with(c.document, "{STYLE}", device.style);
      s.write("doc", with(with(document, "{LINE}", "Abc"), "{HEAD}", "Abc"));
      if (s.run("groff " + options + " doc >/dev/null").err != "") continue;
      s.write("doc", with(with(document, "{LINE}", line), "{HEAD}", head));
      for (const std::string& way : WAYS) {
        const std::string command = groff(way, options);
        const Outcome r = s.run(command + device.reader);
        EXPECT_EQ(r.status, 0) << c.name << ": " << command;
        EXPECT_EQ(r.err, "") << c.name << ": " << command;
        EXPECT_EQ(first_word_missing(capitals, r.out), "")
            << c.name << ": " << command << ": that capital is not where it belongs in\n"
            << r.out;
      }
    }
  }
}

// A PDF's outline, an entry a line indented by its level, then its title and author, as pypdf
// reads them, with the first python3 that has it.
const std::string OUTLINE = R"(import sys
from pypdf import PdfReader
pdf = PdfReader(sys.argv[1])
def show(entries, depth):
    for entry in entries:
        if isinstance(entry, list):
            show(entry, depth + 1)
        else:
            print("  " * depth + entry.title)
show(pdf.outline, 0)
information = pdf.metadata or {}
for field in ("/Title", "/Author"):
    if field in information:
        print(field[1:] + ": " + information[field])
)";

const std::string PYPDF = "for p in python3 /usr/bin/python3; do "
                          "$p -c 'import pypdf' 2>/dev/null && exec $p outline.py out.pdf; done; "
                          "exit 3";

// A document, the groff options it needs, and its outline and information as they read back;
// and words its page shows, where a test reads it.
struct Outlining {
  const char* name;
  const char* document; // {TITLE} is every letter, {WORDS} a few words
  const char* options;
  const char* outline;
  const char* page = nullptr;
};

const Outlining OUTLININGS[] = {
    {"pdfbookmark", ".pdfbookmark 1 \"{TITLE}\"\nx\n.pdfbookmark 2 \"{WORDS}\"\ny\n", "",
     "{TITLE}\n  {WORDS}\n"},
    // Put off in a diversion, tagged, and named by a reference, which sets its title.
    {"pdfbookmark in a diversion",
     ".di d\n.pdfbookmark -T here 1 \"{WORDS}\"\nx\n.br\n.di\n.d\nSee\n.pdfhref L -D here\n", "",
     "{WORDS}\n", "See {WORDS}"},
    {"pdfinfo", ".pdfinfo /Title {TITLE}\n.pdfinfo /Author {WORDS}\nx\n", "",
     "Title: {TITLE}\nAuthor: {WORDS}\n"},
    {"mom",
     ".PRINTSTYLE TYPESET\n.TITLE \"{WORDS}\"\n.AUTHOR \"{WORDS}\"\n.START\n.HEADING 1 "
     "\"{TITLE}\"\nx\n.HEADING 2 \"{WORDS}\"\ny\n",
     "-mom", "{WORDS}\n  {TITLE}\n    {WORDS}\nAuthor: {WORDS},\n"},
    {"man", ".TH VIET 1\n.SH \"{WORDS}\"\nx\n.SS \"{TITLE}\"\ny\n", "-man",
     "VIET(1)\n  {WORDS}\n    {TITLE}\n"},
    // Its section headings in capitals, as .stringup makes them (groff 1.23 on).
    {"man in capitals", ".TH VIET 1\n.SH \"{TITLE}\"\nx\n", "-man -rCS=1",
     "VIET(1)\n  {CAPITAL TITLE}\n"},
    {"ms", ".NH\n.XN -- \"{TITLE}\"\n.PP\nx\n.NH 2\n.XN -- \"{WORDS}\"\n.PP\ny\n", "-mspdf",
     "1. {TITLE}\n  1.1. {WORDS}\n"},
};

TEST(Bookmarks, TheOutlineAndTheInformationReadBackAsWritten) {
  const Scratch s;
  s.write("outline.py", OUTLINE);
  const std::string title = every_letter();
  const std::string words = "Ch\xc6\xb0\xc6\xa1ng 1: \xc4\x90\xe1\xba\xa5t n\xc6\xb0\xe1\xbb\x9b"
                            "c \xe2\x80\x94 l\xe1\xbb\x8b\x63h s\xe1\xbb\xad";
  const std::string capital_title = upper(s, title);
  for (const Outlining& o : OUTLININGS) {
    const std::string options = o.options + warnings(o.options) + " -Tpdf";
    // Only where this groff makes the outline of the document in ASCII: man from groff 1.23
    // on, ms with -mspdf where that works (groff 1.22; 1.23's fails, and 1.24 has none).
    s.write("doc", with(with(o.document, "{TITLE}", "Title"), "{WORDS}", "Words"));
    const Outcome plain = s.run("groff " + options + " doc >out.pdf");
    const Outcome plain_outline = s.run(PYPDF);
    if (plain_outline.status == 3) GTEST_SKIP() << "pypdf is not installed (Debian: python3-pypdf)";
    if (plain.status != 0 || plain.err != "" || plain_outline.out.empty()) continue;
    s.write("doc", with(with(o.document, "{TITLE}", title), "{WORDS}", words));
    for (const std::string& way : WAYS) {
      const std::string command = groff(way, options);
      const Outcome r = s.run(command + " >out.pdf");
      EXPECT_EQ(r.status, 0) << o.name << ": " << command;
      EXPECT_EQ(r.err, "") << o.name << ": " << command;
      const Outcome read = s.run(PYPDF);
      const std::string expected = with(with(with(o.outline, "{TITLE}", title), "{WORDS}", words),
                                        "{CAPITAL TITLE}", capital_title);
      EXPECT_EQ(read.out, expected) << o.name << ": " << command << "\n" << read.err;
      // The page's text reads every letter whole where the twins set them.
      if (o.page == nullptr || !DIASET_TWINS_BUILT) continue;
      const Outcome page = s.run(command + " -F " + SITE_FONT + " | pdftotext -raw - -");
      EXPECT_NE(page.out.find(with(o.page, "{WORDS}", words)), std::string::npos)
          << o.name << ": " << command << "\n"
          << page.out;
    }
  }
}

} // namespace
