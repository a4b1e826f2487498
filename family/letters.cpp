// Prints the Vietnamese letters of the letter table as their code points in hexadecimal,
// separated by commas ("00E1,00E0,..."), for the build to write into diaset-font.
#include "letters/letters.hpp"

#include <cstdio>

int main() {
  for (std::size_t i = 0; i < diaset::LETTER_COUNT; ++i)
    std::printf(i == 0 ? "%04X" : ",%04X", static_cast<unsigned>(diaset::LETTERS[i].code));
  std::printf("\n");
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "diaset_font_letters: Cannot write output\n");
    return 1;
  }
  return 0;
}
