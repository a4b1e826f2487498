// The states of an automaton that no input tells apart, for the automata the build makes (the
// syllables' and the warnings') to be made as small as they can be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace diaset {

// Refines a partition of the states until it holds: from a first block for each state (what it
// ends, or its event), each state's block is made again from its own and those of the states it
// goes to on each of `symbols`, until their number stays. `next(state, symbol)` is where a state
// goes. Returns each state's block, numbered in the order of the states that first have them, so
// that state 0 is in block 0.
template <class Next>
std::vector<std::uint32_t> equivalent_states(std::vector<std::uint32_t> block, std::size_t symbols,
                                             Next next) {
  const std::size_t count = block.size();
  for (std::size_t blocks = 0;;) {
    std::map<std::vector<std::uint32_t>, std::uint32_t> ids;
    std::vector<std::uint32_t> refined(count);
    for (std::size_t s = 0; s < count; ++s) {
      std::vector<std::uint32_t> key{block[s]};
      for (std::size_t c = 0; c < symbols; ++c) key.push_back(block[next(s, c)]);
      refined[s] = ids.emplace(key, static_cast<std::uint32_t>(ids.size())).first->second;
    }
    block = refined;
    if (ids.size() == blocks) return block;
    blocks = ids.size();
  }
}

} // namespace diaset
