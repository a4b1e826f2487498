// The automaton's reading of the block at hand, a part at a time, in lanes side by side.
#include "warn/file_warnings.hpp"

#include <algorithm>
#include <cstring>

namespace diaset::warnings {

namespace {

// Reads a stretch alone from a state, taking each event it meets; returns the state at its end.
std::uint32_t read_alone(const Automaton& a, const unsigned char* from, const unsigned char* to,
                         std::uint32_t state) {
  for (; from < to; ++from) {
    state = a.next[state + a.classes[*from]];
    if ((state & EVENT_ROWS) != 0) [[unlikely]] {
      state = a.own_row(state);
      take_event(static_cast<Event>(a.events[state / a.row_size]), from);
      if (reading_done()) return state;
    }
  }
  return state;
}

// A part of a block is read as up to LANES stretches at once, each from a line's start but the
// first, so that each byte's lookup waits on the one before it in its own stretch only. The
// stretches' classes are laid side by side in lanes of one length, the shorter ones made up
// with HOLD, so that one index reads them all and nothing is checked on the way; a stretch that
// met an event is read again, alone, to take it. A lookup waits on a load and an add in its own
// lane; ten lanes keep the loads going, with two to a byte, where eight left them waiting and
// twelve would not fit the registers.
constexpr std::size_t LANES = 10;
constexpr std::size_t LANE = PART / LANES + 512; // a stretch longer is read alone from there
using Lanes = std::uint8_t[LANES][LANE];

// Reads the lanes together, a length of each, from their states. Apart, for the compiler to give
// its loop every register.
[[gnu::noinline]] void read_lanes(const Lanes& lanes, const std::uint16_t* next, std::size_t length,
                                  std::uint32_t* states) {
  std::size_t s[LANES];
  for (std::size_t k = 0; k < LANES; ++k) s[k] = states[k];
#pragma GCC unroll 2
  for (const std::uint8_t *lane = lanes[0], *const end = lane + length; lane != end; ++lane) {
#pragma GCC unroll 10
    for (std::size_t k = 0; k < LANES; ++k) s[k] = next[s[k] + lane[k * LANE]];
  }
  for (std::size_t k = 0; k < LANES; ++k) states[k] = static_cast<std::uint32_t>(s[k]);
}

// The classes of bytes, into a lane; returns the newlines among them, for the lines the warnings
// name.
std::size_t map_classes(const std::uint8_t* classes, const unsigned char* from, std::size_t size,
                        std::uint8_t* to) {
  if (kernel->map_classes != nullptr) return kernel->map_classes(classes, from, size, to);
  for (std::size_t i = 0; i < size; ++i) to[i] = classes[from[i]];
  return count_lines(from, from + size);
}

// A place to start a stretch near a given one: just after a newline that no backslash escapes,
// where the automaton is at a line's start whatever came before.
const unsigned char* line_start_after(const unsigned char* from, const unsigned char* end) {
  for (;;) {
    const auto* newline = static_cast<const unsigned char*>(
        std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    if (newline == nullptr) return end;
    if (byte_at(newline - 1) != '\\') return newline + 1;
    from = newline + 1;
  }
}

} // namespace

// Reads a part of the block at hand; returns the newlines in it.
std::size_t read_part(const unsigned char* part, std::size_t size) {
  const Automaton& a = *file.automaton;
  // The stretches: where each starts, and the end of the last.
  const unsigned char* starts[LANES + 1];
  std::size_t count = 0;
  starts[count++] = part;
  const unsigned char* const end = part + size;
  // A part of a few lines is read alone.
  for (std::size_t k = 1; k < LANES && size >= 256; ++k) {
    const unsigned char* const at =
        line_start_after(std::max(starts[count - 1], part + size * k / LANES), end);
    if (at < end && at > starts[count - 1]) starts[count++] = at;
  }
  starts[count] = end;
  if (count == 1) {
    file.state = read_alone(a, part, end, file.state);
    return count_lines(part, end);
  }
  // How much of each is read in its lane.
  std::size_t laned[LANES] = {}, length = 0;
  for (std::size_t k = 0; k < count; ++k) {
    laned[k] = std::min(LANE, static_cast<std::size_t>(starts[k + 1] - starts[k]));
    length = std::max(length, laned[k]);
  }
  // Made afresh for each part: nothing of them is kept between parts.
  Lanes lanes;
  std::uint32_t states[LANES];
  std::size_t newlines = 0;
  for (std::size_t k = 0; k < LANES; ++k) {
    if (k < count)
      newlines += map_classes(a.classes, starts[k], laned[k], lanes[k]) +
                  count_lines(starts[k] + laned[k], starts[k + 1]);
    std::memset(lanes[k] + laned[k], a.classes[HOLD_BYTE], length - laned[k]);
    states[k] = k == 0 ? file.state : a.line_start;
  }
  read_lanes(lanes, a.next, length, states);
  std::uint32_t state = file.state;
  for (std::size_t k = 0; k < count && !reading_done(); ++k) {
    const std::uint32_t from = k == 0 ? file.state : a.line_start;
    state = (states[k] & EVENT_ROWS) == 0 ? states[k]
                                          : read_alone(a, starts[k], starts[k] + laned[k], from);
    state = read_alone(a, starts[k] + laned[k], starts[k + 1], state);
  }
  file.state = state;
  return newlines;
}

} // namespace diaset::warnings
