// Vietnamese as a language of groff's macro packages (groff -mX -mvi): a document in each package
// has the package's own words and its date in Vietnamese, on a terminal and in PDF, whichever way
// its UTF-8 reaches groff, and -mvi adds no warning to those groff gives the document without it.
#include "letters/letters.hpp"
#include "run.hpp"
#include "utf8/utf8.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string FIXTURES = DIASET_SOURCE_DIR "/tests/fixtures/language/";
const std::string MACRO_PATH = "-M " + shell_word(DIASET_TMAC_DIR);

// The date every run is given (SOURCE_DATE_EPOCH, which all three groffs read): Sunday, 13
// December 2026, and how Vietnamese writes it.
const std::string EPOCH = "export SOURCE_DATE_EPOCH=1797120000 TZ=UTC; ";
const std::string DATE = "ngày 13 tháng 12 năm 2026";

const std::vector<std::string> CALENDAR = {
    "January",   "February",  "March",   "April",    "May",      "June",   "July",
    "August",    "September", "October", "November", "December", "Monday", "Tuesday",
    "Wednesday", "Thursday",  "Friday",  "Saturday", "Sunday"};

struct Document {
  std::string file;
  std::string package;                 // with the preprocessors it needs
  int since;                           // the first groff 1.x whose package writes these words
  std::vector<std::string> english;    // what the package writes, none of which may stay
  std::vector<std::string> vietnamese; // what -mvi writes instead, each of which must be there
  bool dated;
  std::vector<std::string> left; // English -mvi cannot reach (README: Limits), which may stay
};

const std::vector<Document> DOCUMENTS = {
    {"paper.ms",
     "-R -ms",
     22,
     {"ABSTRACT", "Table of Contents", "References"},
     {"TÓM TẮT", "Mục lục", "Tài liệu tham khảo"},
     true,
     {}},
    // The memorandum's cover writes its labels and its kind as the package reads it.
    {"memo.mm",
     "-mm",
     22,
     {"ABSTRACT", "Table", "Figure", "Equation", "Exhibit", "CONTENTS", "LIST OF", "APPENDIX"},
     {"TÓM TẮT", "Bảng 1.", "Hình 1.", "Phương trình 1.", "Biểu 1.", "MỤC LỤC", "DANH MỤC HÌNH",
      "DANH MỤC BẢNG", "DANH MỤC BIỂU", "PHỤ LỤC A"},
     true,
     {"subject", "date", "from", "MEMORANDUM"}},
    {"letter.mm",
     "-mm",
     22,
     {"CONFIDENTIAL", "In reference to", "ATTENTION", "To Whom", "SUBJECT", "Yours very truly",
      "Copy to", "CC", "Enc"},
     {"MẬT", "Tham chiếu:", "Người nhận:", "Kính gửi:", "V/v:", "Trân trọng,",
      "Nơi nhận:", "Đồng gửi:", "Văn bản gửi kèm"},
     true,
     {}},
    {"book.me",
     "-me",
     22,
     {"Chapter", "Appendix"},
     {"Chương 1", "Phụ lục A", "Chủ Nhật"},
     true,
     {}},
    // mom writes no date of its own.
    {"book.mom",
     "-mom",
     22,
     {"Chapter", "Contents", "Endnotes", "List of"},
     {"Chương 1", "Mục lục", "Chú thích", "Danh mục bảng"},
     false,
     {}},
    {"page.man", "-man", 23, {"General Commands Manual"}, {"Các câu lệnh"}, false, {}},
    // groff 1.22's mdoc sets no header on a terminal.
    {"page.mdoc", "-mdoc", 23, {"General Commands Manual"}, {"Các câu lệnh"}, false, {}},
};

// The two ways a UTF-8 document reaches groff: written in ASCII by the filter, or read by
// groff's own preprocessor. Without -mvi, the second names the filter's macro file instead, so
// that both set the letters alike.
struct Route {
  std::string before, after, alone;
};
const Route ROUTES[] = {{"$DIASET -u -g DOC | groff", "", ""}, {"groff -k", " DOC", "-mdiaset"}};

// A terminal, and PDF with the build's twins, whose text pdftotext reads in the page's layout
// (a memorandum's cover sets its columns side by side).
struct Device {
  std::string options, reader;
};
const Device DEVICES[] = {
    {"-Tutf8 -P-cbou", "cat page"},
    {"-Tpdf -F " + shell_word(DIASET_SITE_FONT), "pdftotext -layout page -"},
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// The page's words, one space between each.
std::string words(const std::string& page) {
  std::istringstream in(page);
  std::string text;
  for (std::string word; in >> word;) text += word + " ";
  return text;
}

// The warnings, each without its line numbers, which differ where the output does.
std::set<std::string> warnings(const std::string& text) {
  const std::regex place(":[0-9]+:");
  std::set<std::string> set;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) set.insert(std::regex_replace(line, place, ":"));
  return set;
}

// Each lowercase Vietnamese letter and its capital, as the letter table pairs them.
std::vector<std::pair<std::string, std::string>> letter_cases() {
  std::vector<std::pair<std::string, std::string>> cases;
  for (const diaset::Letter& letter : diaset::LETTERS) {
    if (!(letter.base >= 'a' && letter.base <= 'z')) continue;
    const char base = static_cast<char>(letter.base - 'a' + 'A');
    for (const diaset::Letter& capital : diaset::LETTERS) {
      if (capital.base != base || capital.modifier != letter.modifier ||
          capital.tone != letter.tone)
        continue;
      std::pair<std::string, std::string> pair;
      diaset::put_utf8(pair.first, letter.code);
      diaset::put_utf8(pair.second, capital.code);
      cases.push_back(pair);
    }
  }
  return cases;
}

// A word in capitals, as mom sets its headings.
std::string in_capitals(std::string word) {
  for (char& c : word)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const auto& [lowercase, capital] : letter_cases()) word = replaced(word, lowercase, capital);
  return word;
}

int groff_minor(const Scratch& s) {
  return std::stoi("0" + s.run("printf '%s\\n' '.tm \\n(.y' | groff -z 2>&1").out);
}

TEST(Language, EachPackageWritesItsWordsAndDateInVietnamese) {
  const Scratch s;
  s.run("cp " + shell_word(FIXTURES) + "* .");
  const int minor = groff_minor(s);
  for (const Document& d : DOCUMENTS) {
    if (minor < d.since) continue;
    std::vector<std::string> english = d.english;
    english.insert(english.end(), CALENDAR.begin(), CALENDAR.end());
    for (const Route& route : ROUTES) {
      for (const Device& device : DEVICES) {
        if (device.reader.starts_with("pdftotext") && !DIASET_TWINS_BUILT) continue;
        const auto command = [&](const std::string& macros) {
          return EPOCH + replaced(route.before, "DOC", d.file) + " " + d.package + " " +
                 MACRO_PATH + " " + macros + " -ww " + device.options +
                 replaced(route.after, "DOC", d.file) + " >page && " + device.reader;
        };
        const std::string shown = d.file + ": " + command("-mvi");
        const Outcome r = s.run(command("-mvi"));
        ASSERT_EQ(r.status, 0) << shown << "\n" << r.err;
        const std::string text = words(r.out);
        for (const std::string& word : english) {
          if (std::find(d.left.begin(), d.left.end(), word) != d.left.end()) continue;
          EXPECT_FALSE(std::regex_search(text, std::regex("\\b" + word + "\\b", std::regex::icase)))
              << shown << ": \"" << word << "\" in\n"
              << text;
        }
        for (const std::string& word : d.vietnamese) {
          EXPECT_TRUE(text.find(word) != std::string::npos ||
                      text.find(in_capitals(word)) != std::string::npos)
              << shown << ": no \"" << word << "\" in\n"
              << text;
        }
        if (d.dated) {
          EXPECT_NE(text.find(DATE), std::string::npos) << shown << "\n" << text;
        }
        // groff 1.22's mom writes its headings into the PDF's outline by transparent output,
        // which takes no Vietnamese letter (README: Limits).
        const std::set<std::string> alone = warnings(s.run(command(route.alone)).err);
        for (const std::string& warning : warnings(r.err)) {
          if (minor == 22 && d.package == "-mom" &&
              std::regex_search(warning, std::regex("transparent(ly)? (output|throughput)")))
            continue;
          EXPECT_TRUE(alone.contains(warning)) << shown << ": " << warning;
        }
      }
    }
  }
}

// mom sets capitals by translating each lowercase letter it knows: every Vietnamese letter
// becomes its capital, and back.
TEST(Language, MomSetsEveryVietnameseLetterInCapitals) {
  std::string lowercase, capitals;
  for (const auto& [letter, capital] : letter_cases()) {
    lowercase += letter;
    capitals += capital;
  }
  ASSERT_EQ(lowercase.size(), capitals.size());
  const Scratch s;
  s.write("caps.mom", ".PRINTSTYLE TYPEWRITE\n.START\n.CAPS\n" + lowercase + "\n.CAPS OFF\n" +
                          lowercase + "\n");
  for (const std::string& command :
       {"groff -k -mom " + MACRO_PATH + " -mvi -Tutf8 -P-cbou caps.mom",
        "$DIASET -u -g caps.mom | groff -mom " + MACRO_PATH + " -mvi -Tutf8 -P-cbou"}) {
    const Outcome r = s.run(command);
    EXPECT_TRUE(words(r.out).starts_with(capitals + " " + lowercase + " ")) << command << "\n"
                                                                            << r.out;
  }
}

} // namespace
