// A run's output: a block buffer handed to a writer each time it fills, so bytes leave in
// the order they were put.
#pragma once

#include "troff/troff_line.hpp"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace diaset {

// Takes a block of output. It returns only when all of it has been written; a writer that
// cannot write does not return.
using BlockWriter = void (*)(const char* data, std::size_t size);

// The output's place in its buffer first, as the writing loops reach it, then what stays for
// the run: its writer, what it knows of how the written bytes end, its block.
struct Output {
  char* pos;
  char* end;
  char* start; // what the next drain hands over starts here
  BlockWriter writer;
  std::string* capture; // where the bytes go instead, where there is no writer
  // How the bytes handed to the writer end, read as they are handed over, so that how the output
  // ends is known after the bytes themselves have gone.
  TextEnd written_end;
  // What an output sent aside has written.
  std::string aside_text;
  char block[64 * 1024];
};

// Starts the output afresh, to the writer.
void start_output(Output& output, BlockWriter writer);
// Starts it afresh, to the end of a string, which must outlive it.
void start_output(Output& output, std::string& capture);
// Hands whatever is buffered to the writer, leaving the buffer empty.
void drain_output(Output& output);
// Puts text that may not fit in what is left of the buffer.
void put_long_text(Output& output, const char* text, std::size_t size);

// How the output so far ends, as troff reads it: the buffered bytes after those written.
TextEnd output_end(const Output& output);

// While one lives, the output goes to a string of its own, and the output at hand, its buffered
// bytes, its writer and what it knows of its end, are left as they were. The tables made by
// rendering samples take their texts this way: a text of any length ends up in the string, and
// none can reach the output.
class AsideOutput {
public:
  explicit AsideOutput(Output& output);
  ~AsideOutput();
  AsideOutput(const AsideOutput&) = delete;
  AsideOutput& operator=(const AsideOutput&) = delete;
  // What was written since the last call.
  std::string take();

private:
  Output& output_;
  // The place in the output it stands in for.
  char* saved_pos_;
  char* saved_end_;
  char* saved_start_;
  char buffer_[256];
};

inline void put_byte(Output& output, int byte) {
  if (output.pos == output.end) drain_output(output);
  *output.pos++ = static_cast<char>(byte);
}

inline void put_text(Output& output, const char* text, std::size_t size) {
  if (size > static_cast<std::size_t>(output.end - output.pos))
    return put_long_text(output, text, size);
  std::memcpy(output.pos, text, size);
  output.pos += size;
}

} // namespace diaset
