#include "stream/output.hpp"

#include <algorithm>

namespace diaset {

Output output;

namespace {
char block[64 * 1024];
char* const block_end = block + sizeof block;
BlockWriter writer;

// The last bytes handed to the writer, kept once a block, so that how the output ends can be
// read after the bytes themselves have gone.
char written_end[LINE_END_KEPT];
std::size_t written_end_size;
bool written_whole; // the kept bytes are all that was written

void keep_written_end(const char* data, std::size_t size) {
  if (size >= sizeof written_end) {
    std::memcpy(written_end, data + size - sizeof written_end, sizeof written_end);
    written_whole = written_whole && size == sizeof written_end && written_end_size == 0;
    written_end_size = sizeof written_end;
    return;
  }
  const std::size_t kept = std::min(written_end_size, sizeof written_end - size);
  written_whole = written_whole && kept == written_end_size;
  std::memmove(written_end, written_end + written_end_size - kept, kept);
  std::memcpy(written_end + kept, data, size);
  written_end_size = kept + size;
}

// What an output sent aside has written.
std::string aside_text;

// Hands bytes to the writer, or to the string while the output is sent aside.
void hand_over(const char* data, std::size_t size) {
  if (output.start != block) return static_cast<void>(aside_text.append(data, size));
  keep_written_end(data, size);
  writer(data, size);
}
} // namespace

void start_output(BlockWriter to) {
  writer = to;
  output = Output{block, block_end, block};
  written_end_size = 0;
  written_whole = true;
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

bool output_ends_line() {
  if (output.pos != block) return output.pos[-1] == '\n';
  return written_end_size == 0 || written_end[written_end_size - 1] == '\n';
}

LastLine output_last_line() {
  // The buffered bytes, after as many kept ones as make up LINE_END_KEPT.
  static char end[LINE_END_KEPT];
  const auto buffered = std::min(static_cast<std::size_t>(output.pos - block), sizeof end);
  const std::size_t kept = std::min(written_end_size, sizeof end - buffered);
  std::memcpy(end, written_end + written_end_size - kept, kept);
  std::memcpy(end + kept, output.pos - buffered, buffered);
  std::string_view text(end, kept + buffered);
  const bool from_start = buffered == static_cast<std::size_t>(output.pos - block) &&
                          kept == written_end_size && written_whole;
  if (text.ends_with('\n')) text.remove_suffix(1);
  const std::size_t newline = text.rfind('\n');
  if (newline != std::string_view::npos) return {text.substr(newline + 1), true};
  return {text, from_start};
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
