#include "stream/output.hpp"

namespace diaset {

Output output;

namespace {
char block[64 * 1024];
char* const block_end = block + sizeof block;
BlockWriter writer;
// The last byte handed to the writer.
char last_written;
} // namespace

void start_output(BlockWriter to) {
  writer = to;
  output = Output{block, block_end};
  last_written = '\n';
}

void drain_output() {
  if (output.pos == block) return;
  last_written = output.pos[-1];
  writer(block, static_cast<std::size_t>(output.pos - block));
  output.pos = block;
}

void put_long_text(const char* text, std::size_t size) {
  drain_output();
  if (size >= sizeof block) {
    last_written = text[size - 1];
    return writer(text, size);
  }
  std::memcpy(output.pos, text, size);
  output.pos += size;
}

bool output_ends_line() { return (output.pos != block ? output.pos[-1] : last_written) == '\n'; }

} // namespace diaset
