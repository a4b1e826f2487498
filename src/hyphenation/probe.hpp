// Which words troff's hyphenation patterns split: a document that sets each word where troff
// would take any point it allows, and a reading of the page troff makes of it (-Tascii).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diaset {

// The words troff may hyphenate in the syllables given without marks. A marked letter has no
// hyphenation code (those outside Latin-1 in every groff, the Latin-1 ones before 1.24), and
// troff hyphenates the runs of letters between such letters as words of their own: "nguy" in
// "nguyễn", "nh" in "quỳnh". A mark stands only on a letter of LETTER_BASES, so the words are
// each syllable's pieces that start and end beside one of those letters or at the syllable's
// ends, and the whole syllable; sorted, each once.
std::vector<std::string> syllable_words(const std::vector<std::string>& syllables);

// The document, for words of small ASCII letters. Read after whatever the caller puts first (a
// prologue), in the language troff starts in.
std::string probe_document(const std::vector<std::string>& words);

// The words troff broke at a line's end, in order; none where the page is not the document's.
std::optional<std::vector<std::string>> words_split(const std::vector<std::string>& words,
                                                    std::string_view page);

} // namespace diaset
