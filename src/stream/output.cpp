#include "stream/output.hpp"

#include <algorithm>

namespace diaset {

Output output;

namespace {
// Hands bytes to the writer, or to the string while the output is sent aside.
void hand_over(const char* data, std::size_t size) {
  if (output.start != output.block) return static_cast<void>(output.aside_text.append(data, size));
  output.written_end.add(std::string_view(data, size));
  output.writer(data, size);
}
} // namespace

void start_output(BlockWriter to) {
  output.writer = to;
  output.pos = output.start = output.block;
  output.end = output.block + sizeof output.block;
  output.written_end = TextEnd{};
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
  TextEnd end = output.written_end;
  end.add(std::string_view(output.block, static_cast<std::size_t>(output.pos - output.block)));
  return end;
}

AsideOutput::AsideOutput()
    : saved_pos_(output.pos), saved_end_(output.end), saved_start_(output.start) {
  output.aside_text.clear();
  output.pos = output.start = buffer_;
  output.end = buffer_ + sizeof buffer_;
}

AsideOutput::~AsideOutput() {
  output.pos = saved_pos_;
  output.end = saved_end_;
  output.start = saved_start_;
}

std::string AsideOutput::take() {
  drain_output();
  std::string text;
  text.swap(output.aside_text);
  return text;
}

} // namespace diaset
