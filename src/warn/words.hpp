// The word list that says which syllables Vietnamese words use: Debian's hunspell-vi, read at
// run time from where it is installed, once, when a run first gives warnings. Its syllables are
// kept folded for case and for where the tone stands (hoá and hóa are one), as numbers.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace diaset {

// The files the run filters, by the names it was given ("-" for standard input): the list is
// never read from one of them. The names must outlive the run.
void word_list_inputs(std::span<char* const> names);

// Reads the list, once: the file diaset was built to read (DIASET_WORD_LIST), or the one that
// DIASET_WORDS in the environment names, or, if that is empty, none; a list named in the
// environment, or one installed, that cannot be read is told of in the returned text, with why
// (empty otherwise): only a regular file of at most a few MiB is read, and none of the files
// filtered. Without a list, every syllable counts as used.
std::string load_word_list();

// Whether a word list was read.
bool have_word_list();

// The file it was read from.
const char* word_list_name();

// Whether the list has a syllable, given in VIQR as the filter reads it: "ddi.", "Ho.".
bool word_list_has(std::string_view viqr);

} // namespace diaset
