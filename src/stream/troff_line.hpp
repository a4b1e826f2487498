// How troff reads the end of an input line: whether the newline after it ends it, or is taken
// into an escape that the line leaves unfinished, so that the next line joins it.
#pragma once

#include <string_view>

namespace diaset {

// Whether troff joins the line that follows to this one (given without its newline): the line
// ends in a continuation (an odd backslash), in a comment that takes the newline (\#), or inside
// an escape that the newline does not end, such as a motion whose closing delimiter is missing
// (\h'1). An escape name cut short (\f, \(x, \[ab) is ended by the newline, with troff's error.
bool joins_next_line(std::string_view line);

} // namespace diaset
