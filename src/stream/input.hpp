// Input: what a run filters, read in blocks. The byte-by-byte reader looks at most one
// byte ahead of the byte it takes (peek_byte); the fast walks of the driver read further into the
// bytes at hand, never past their end: the VIQR walk up to a rendering's copy (RENDERING_COPY,
// 48 bytes) past a turn, the UTF-8 walk's map 16 bytes past its window. Bytes are 0 to 255; end
// of input is -1.
//
// Nothing counts bytes across a file: positions are pointers into the block at hand, and a read
// asks for one block at a time, so input of any size, past 4 GiB, streams through in the same
// memory with no count to overflow.
#pragma once

#include <cstddef>
#include <cstdint>

namespace diaset {

struct Input {
  const unsigned char* pos;   // next byte to hand out
  const unsigned char* end;   // end of the bytes at hand
  const unsigned char* start; // their start
  int fd;                     // where more bytes come from; -1 once there are no more
  bool failed;                // a read failed: the input ended early
  const unsigned char* rest;  // for bytes in memory: those not yet handed over as a block
  const unsigned char* rest_end;
  std::size_t block; // and how many to hand over at a time
  int last_before;   // the last byte of the bytes before those at hand; -1 for none
  unsigned char file_block[64 * 1024]; // where a file's bytes are read to
};

// Starts filtering the file open on fd, with fresh lookahead.
void open_input_fd(Input& input, int fd);
// Starts filtering bytes held in memory, handed over in blocks of the given size as a file's
// are read; they must outlive the scan.
void open_input_bytes(Input& input, const unsigned char* bytes, std::size_t size,
                      std::size_t block = SIZE_MAX);
// Replaces the bytes at hand, all taken, by the next block; returns its first byte, still unread,
// or -1 at end of input, where no bytes are at hand from then on.
int read_next_block(Input& input);

// What the readers below call once the bytes at hand are all taken: it is the program's, which
// may look at the block, whole, before it asks for the next (read_next_block).
int refill_input(Input& input);

// Reads on at the start of a file, where nothing of it has been taken, until at least `size`
// bytes are at hand or the file ends: for what a few bytes at its start say of the whole.
void read_ahead(Input& input, std::size_t size);

// The byte taken last, from the bytes at hand or those before; -1 at the start.
inline int byte_taken_last(const Input& input) {
  return input.pos != input.start ? input.pos[-1] : input.last_before;
}

inline int peek_byte(Input& input) {
  return input.pos != input.end ? *input.pos : refill_input(input);
}

inline int take_byte(Input& input) {
  if (input.pos == input.end && refill_input(input) < 0) return -1;
  return *input.pos++;
}

} // namespace diaset
