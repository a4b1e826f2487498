// The hyphenation exceptions that keep each Vietnamese syllable whole, made at build time.
#pragma once

#include <string_view>

namespace diaset {

// .hw requests, one line each, naming every syllable without marks that groff's patterns, in
// the language groff starts in, would split.
std::string_view syllable_exceptions();

} // namespace diaset
