// The filter run in memory in a chosen input form and letter form, with the command's defaults
// put back after, so that each test starts from them.
#pragma once

#include "driver/scan.hpp"
#include "render/glyph.hpp"

#include <cstdint>
#include <string>
#include <string_view>

inline std::string render(std::string_view input, diaset::InputForm in, diaset::LetterForm form,
                          std::size_t block = SIZE_MAX) {
  diaset::input_form = in;
  diaset::letter_form = form;
  std::string out = diaset::render_bytes(input, block);
  diaset::input_form = diaset::InputForm::Viqr;
  diaset::letter_form = diaset::LetterForm::Drawn;
  return out;
}
