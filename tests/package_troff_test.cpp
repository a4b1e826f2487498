// What groff and its macro packages make of the letters beyond setting them: the PDF outline and
// document information they make of titles and headings.
#include "letters/letters.hpp"
#include "run.hpp"
#include "utf8/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string MACROS = "-M '" DIASET_TMAC_DIR "' -mdiaset";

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

// A document, the groff options it needs, and its outline and information as they read back.
struct Outlining {
  const char* name;
  const char* document; // {TITLE} is every letter, {WORDS} a few words
  const char* options;
  const char* outline;
};

const Outlining OUTLININGS[] = {
    {"pdfbookmark", ".pdfbookmark 1 \"{TITLE}\"\nx\n.pdfbookmark 2 \"{WORDS}\"\ny\n", "",
     "{TITLE}\n  {WORDS}\n"},
    // Put off in a diversion, tagged, and named by a reference, which sets its title.
    {"pdfbookmark in a diversion",
     ".di d\n.pdfbookmark -T here 1 \"{WORDS}\"\nx\n.br\n.di\n.d\n.pdfhref L -D here\n", "",
     "{WORDS}\n"},
    {"pdfinfo", ".pdfinfo /Title {TITLE}\n.pdfinfo /Author {WORDS}\nx\n", "",
     "Title: {TITLE}\nAuthor: {WORDS}\n"},
    {"mom",
     ".PRINTSTYLE TYPESET\n.TITLE \"{WORDS}\"\n.AUTHOR \"{WORDS}\"\n.START\n.HEADING 1 "
     "\"{TITLE}\"\nx\n.HEADING 2 \"{WORDS}\"\ny\n",
     "-mom", "{WORDS}\n  {TITLE}\n    {WORDS}\nAuthor: {WORDS},\n"},
    {"man", ".TH VIET 1\n.SH \"{WORDS}\"\nx\n.SS \"{TITLE}\"\ny\n", "-man",
     "VIET(1)\n  {WORDS}\n    {TITLE}\n"},
    {"ms", ".NH\n.XN -- \"{TITLE}\"\n.PP\nx\n.NH 2\n.XN -- \"{WORDS}\"\n.PP\ny\n", "-mspdf",
     "1. {TITLE}\n  1.1. {WORDS}\n"},
};

TEST(Bookmarks, TheOutlineAndTheInformationReadBackAsWritten) {
  const Scratch s;
  s.write("outline.py", OUTLINE);
  const std::string title = every_letter();
  const std::string words = "Ch\xc6\xb0\xc6\xa1ng 1: \xc4\x90\xe1\xba\xa5t n\xc6\xb0\xe1\xbb\x9b"
                            "c \xe2\x80\x94 l\xe1\xbb\x8b\x63h s\xe1\xbb\xad";
  for (const Outlining& o : OUTLININGS) {
    // mom warns of its own registers with -ww; it is run with groff's usual warnings.
    const std::string options =
        std::string(o.options) + (o.options == std::string("-mom") ? "" : " -ww") + " -Tpdf";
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
      EXPECT_EQ(read.out, with(with(o.outline, "{TITLE}", title), "{WORDS}", words))
          << o.name << ": " << command << "\n"
          << read.err;
    }
  }
}

} // namespace
