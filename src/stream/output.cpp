/*
 * Moves buffered bytes to the writer, to a capture string, or, while an AsideOutput lives, to
 * aside_text. written_end follows only the bytes that leave for the writer or the capture.
 */
#include "stream/output.hpp"

#include <algorithm>

namespace diaset {

namespace {
// Hands bytes to the writer, or to the string while the output is sent aside.
void hand_over(Output& output, const char* data, std::size_t size) {
  // start leaves the run's own block only while an AsideOutput has swapped in its buffer, so aside
  // bytes never touch written_end or the writer.
  if (output.start != output.block) return static_cast<void>(output.aside_text.append(data, size));
  output.written_end.add(std::string_view(data, size));
  if (output.capture != nullptr) return static_cast<void>(output.capture->append(data, size));
  output.writer(data, size);
}
} // namespace

void start_output(Output& output, BlockWriter to) {
  output.writer = to;
  output.capture = nullptr;
  output.pos = output.start = output.block;
  output.end = output.block + sizeof output.block;
  output.written_end = TextEnd{};
}

void start_output(Output& output, std::string& capture) {
  // The writer form runs first because it clears capture, so capture is set only after that reset.
  start_output(output, nullptr);
  output.capture = &capture;
}

void drain_output(Output& output) {
  // An empty buffer hands nothing over, so the writer is never called with zero bytes.
  if (output.pos == output.start) return;
  hand_over(output, output.start, static_cast<std::size_t>(output.pos - output.start));
  output.pos = output.start;
}

void put_long_text(Output& output, const char* text, std::size_t size) {
  drain_output(output);
  // After the drain the whole buffer is free, so shorter text fits. Text as long as the buffer or
  // longer goes out directly: 65536 bytes for the run's block, or 300 bytes for an aside buffer of
  // 256, which lands in aside_text.
  if (size >= static_cast<std::size_t>(output.end - output.start))
    return hand_over(output, text, size);
  std::memcpy(output.pos, text, size);
  output.pos += size;
}

TextEnd output_end(const Output& output) {
  TextEnd end = output.written_end;
  // The buffered bytes are added to a copy, so the output itself is left unchanged.
  end.add(std::string_view(output.block, static_cast<std::size_t>(output.pos - output.block)));
  return end;
}

AsideOutput::AsideOutput(Output& output)
    : output_(output), saved_pos_(output.pos), saved_end_(output.end), saved_start_(output.start) {
  // This clears text left over from an earlier aside.
  output.aside_text.clear();
  output.pos = output.start = buffer_;
  output.end = buffer_ + sizeof buffer_;
}

AsideOutput::~AsideOutput() {
  Output& output = output_;
  output.pos = saved_pos_;
  output.end = saved_end_;
  output.start = saved_start_;
}

std::string AsideOutput::take() {
  // Draining first moves bytes still in buffer_ into aside_text. The swap then empties aside_text,
  // so the next take returns only later text.
  drain_output(output_);
  std::string text;
  text.swap(output_.aside_text);
  return text;
}

} // namespace diaset
