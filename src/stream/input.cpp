#include "stream/input.hpp"

#include <cerrno>
#include <unistd.h>

namespace diaset {

namespace {

constexpr std::size_t FILE_BLOCK = sizeof Input::file_block;

// A read that failed ends the input early, as one that found its end ends it: nothing more is
// read from the file, so a terminal's later bytes cannot sneak in after an end already seen.
void end_input(Input& input, bool failed) {
  input.failed = failed;
  input.fd = -1;
}

// Starts the input afresh at `at`, its block left as it is.
void start_input(Input& input, const unsigned char* at, int fd, const unsigned char* rest,
                 const unsigned char* rest_end, std::size_t block) {
  input.pos = input.end = input.start = at;
  input.fd = fd;
  input.failed = false;
  input.rest = rest;
  input.rest_end = rest_end;
  input.block = block;
  input.last_before = -1;
}
} // namespace

void open_input_fd(Input& input, int fd) {
  start_input(input, input.file_block, fd, nullptr, nullptr, 0);
}

void open_input_bytes(Input& input, const unsigned char* bytes, std::size_t size,
                      std::size_t block_size) {
  start_input(input, bytes, -1, bytes, bytes + size, block_size);
}

void read_ahead(Input& input, std::size_t size) {
  if (peek_byte(input) < 0) return;
  while (static_cast<std::size_t>(input.end - input.pos) < size) {
    // Bytes in memory lie one after another, and a file's go on in its block.
    if (input.rest != input.rest_end) {
      input.end = ++input.rest;
      continue;
    }
    if (input.fd < 0) return;
    unsigned char* const file_block = input.file_block;
    unsigned char* const free = file_block + (input.end - file_block);
    const ssize_t got =
        read(input.fd, free, static_cast<std::size_t>(file_block + FILE_BLOCK - free));
    if (got > 0) input.end += got;
    if (got == 0 || (got < 0 && errno != EINTR)) end_input(input, got < 0);
  }
}

int read_next_block(Input& input) {
  if (input.end != input.start) input.last_before = input.end[-1];
  if (input.rest != input.rest_end) {
    input.pos = input.start = input.rest;
    const auto left = static_cast<std::size_t>(input.rest_end - input.rest);
    input.end = input.rest += left < input.block ? left : input.block;
    return *input.pos;
  }
  unsigned char* const file_block = input.file_block;
  while (input.fd >= 0) {
    const ssize_t got = read(input.fd, file_block, FILE_BLOCK);
    if (got > 0) {
      input.pos = input.start = file_block;
      input.end = file_block + got;
      return *input.pos;
    }
    if (got < 0 && errno == EINTR) continue;
    end_input(input, got < 0);
  }
  // The last block is left behind: asked again, there is nothing at hand to look at twice.
  input.pos = input.start = input.end;
  return -1;
}

} // namespace diaset
