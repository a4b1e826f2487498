// The one output stream: a block buffer handed to a writer each time it fills, so bytes leave in
// the order they were put.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace diaset {

// Takes a block of output. It returns only when all of it has been written; a writer that
// cannot write does not return.
using BlockWriter = void (*)(const char* data, std::size_t size);

struct Output {
  char* pos;
  char* end;
  char* start; // what the next drain hands over starts here
};

extern Output output;

void start_output(BlockWriter writer);
// Hands whatever is buffered to the writer, leaving the buffer empty.
void drain_output();
// Puts text that may not fit in what is left of the buffer.
void put_long_text(const char* text, std::size_t size);
// Whether the output so far, if any, ends a line.
bool output_ends_line();

// How many of the output's last bytes are kept to read its last line from: lines are seldom
// longer, and one that is is read from this many bytes before its end.
inline constexpr std::size_t LINE_END_KEPT = 4096;

// The output's last line, without the newline that ends it, if any: at most LINE_END_KEPT bytes,
// and whether they are the whole line. It stays valid until the next call.
struct LastLine {
  std::string_view text;
  bool whole;
};
LastLine output_last_line();

// While one lives, the output goes to a string of its own, and the output at hand, its buffered
// bytes, its writer and what it keeps of its end, are left as they were. The tables made by
// rendering samples take their texts this way: a text of any length ends up in the string, and
// none can reach the output.
class AsideOutput {
public:
  AsideOutput();
  ~AsideOutput();
  AsideOutput(const AsideOutput&) = delete;
  AsideOutput& operator=(const AsideOutput&) = delete;
  // What was written since the last call.
  std::string take();

private:
  Output saved_;
  char buffer_[256];
};

inline void put_byte(int byte) {
  if (output.pos == output.end) drain_output();
  *output.pos++ = static_cast<char>(byte);
}

inline void put_text(const char* text, std::size_t size) {
  if (size > static_cast<std::size_t>(output.end - output.pos)) return put_long_text(text, size);
  std::memcpy(output.pos, text, size);
  output.pos += size;
}

} // namespace diaset
