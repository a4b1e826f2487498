// The filter run in memory, each time in a run of its own made with the options asked for.
#pragma once

#include "driver/scan.hpp"
#include "render/run.hpp"

#include <cstdint>
#include <string>
#include <string_view>

inline std::string render(std::string_view input, const diaset::Options& options = {},
                          std::size_t block = SIZE_MAX) {
  return diaset::render_bytes(options, input, block);
}

inline std::string render(std::string_view input, diaset::InputForm in, diaset::LetterForm form,
                          std::size_t block = SIZE_MAX) {
  return render(input, diaset::Options{in, form}, block);
}
