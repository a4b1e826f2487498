#include "stream/output.hpp"

#include <algorithm>

namespace diaset {

Output output;

namespace {
char block[64 * 1024];
char* const block_end = block + sizeof block;
BlockWriter writer;

// How the bytes handed to the writer end, read as they are handed over, so that how the output
// ends is known after the bytes themselves have gone.
TextEnd written_end;

// What an output sent aside has written.
std::string aside_text;

// Hands bytes to the writer, or to the string while the output is sent aside.
void hand_over(const char* data, std::size_t size) {
  if (output.start != block) return static_cast<void>(aside_text.append(data, size));
  written_end.add(std::string_view(data, size));
  writer(data, size);
}
} // namespace

void start_output(BlockWriter to) {
  writer = to;
  output = Output{block, block_end, block};
  written_end = TextEnd{};
}

void drain_output() {
  if (output.pos == output.start) return;
  hand_over(output.start, static_cast<std::size_t>(output.pos - output.start));
  output.pos = output.start;
}

void put_long_text(const char* text, std::size_t size) {
  drain_output();
  if (size >= static_cast<std::size_t>(output.end - output.start)) return hand_over(text, size);
  std::memcpy(output.pos, text, size);
  output.pos += size;
}

TextEnd output_end() {
  TextEnd end = written_end;
  end.add(std::string_view(block, static_cast<std::size_t>(output.pos - block)));
  return end;
}

AsideOutput::AsideOutput() : saved_(output) {
  aside_text.clear();
  output = Output{buffer_, buffer_ + sizeof buffer_, buffer_};
}

AsideOutput::~AsideOutput() { output = saved_; }

std::string AsideOutput::take() {
  drain_output();
  std::string text;
  text.swap(aside_text);
  return text;
}

} // namespace diaset
