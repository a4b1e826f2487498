// The Vietnamese words of a text, to compare what a formatter prints with the example's own.
#pragma once

#include <string>
#include <vector>

// The runs of letters in a text that hold a byte past ASCII: the Vietnamese words, in order.
std::vector<std::string> vietnamese_words(const std::string& text);

// The text of a troff source, with the words of its requests but not their names, less the
// title line, whose words go in headers and footers, and less its font escapes.
std::string text_of(const std::string& source);

// The first of the expected words not found, in order, among those printed (the formatter adds
// headers and footers); empty where all are.
std::string first_word_missing(const std::vector<std::string>& expected,
                               const std::string& printed);

// The same, where the words' letters are found in order whatever the spaces between them: PDF
// has no spaces, and pdftotext guesses them, not always right between words of one letter.
std::string first_word_missing_unspaced(const std::vector<std::string>& expected,
                                        const std::string& printed);
