#include "stream/input.hpp"

#include <cerrno>
#include <unistd.h>

namespace diaset {

Input input;

namespace {

unsigned char file_block[64 * 1024];

// A read that failed ends the input early, as one that found its end ends it: nothing more is
// read from the file, so a terminal's later bytes cannot sneak in after an end already seen.
void end_input(bool failed) {
  input.failed = failed;
  input.fd = -1;
}

} // namespace

void open_input_fd(int fd) {
  input = Input{file_block, file_block, file_block, fd, false, nullptr, nullptr, 0, -1};
}

void open_input_bytes(const unsigned char* bytes, std::size_t size, std::size_t block_size) {
  input = Input{bytes, bytes, bytes, -1, false, bytes, bytes + size, block_size, -1};
}

void read_ahead(std::size_t size) {
  if (peek_byte() < 0) return;
  while (static_cast<std::size_t>(input.end - input.pos) < size) {
    // Bytes in memory lie one after another, and a file's go on in its block.
    if (input.rest != input.rest_end) {
      input.end = ++input.rest;
      continue;
    }
    if (input.fd < 0) return;
    unsigned char* const free = file_block + (input.end - file_block);
    const ssize_t got =
        read(input.fd, free, static_cast<std::size_t>(file_block + sizeof file_block - free));
    if (got > 0) input.end += got;
    if (got == 0 || (got < 0 && errno != EINTR)) end_input(got < 0);
  }
}

int read_next_block() {
  if (input.end != input.start) input.last_before = input.end[-1];
  if (input.rest != input.rest_end) {
    input.pos = input.start = input.rest;
    const auto left = static_cast<std::size_t>(input.rest_end - input.rest);
    input.end = input.rest += left < input.block ? left : input.block;
    return *input.pos;
  }
  while (input.fd >= 0) {
    const ssize_t got = read(input.fd, file_block, sizeof file_block);
    if (got > 0) {
      input.pos = input.start = file_block;
      input.end = file_block + got;
      return *input.pos;
    }
    if (got < 0 && errno == EINTR) continue;
    end_input(got < 0);
  }
  // The last block is left behind: asked again, there is nothing at hand to look at twice.
  input.pos = input.start = input.end;
  return -1;
}

} // namespace diaset
