// The designed twins: for each groff PostScript text font, the TeX Gyre font drawn from the same
// URW design, which holds every Vietnamese letter as its designers drew it. The build makes a
// groff font of each (fonts/), named TWIN_PREFIX and the font's own name so that it cannot
// clash with a user's fonts; the prologue declares each one that groff finds as the place to
// look for the letters its font lacks.
#pragma once

#include <string>
#include <string_view>

namespace diaset {

inline constexpr std::string_view TWIN_PREFIX = "diaset";

struct Twin {
  std::string_view font; // groff's name
  std::string_view afm;  // the TeX Gyre font's file name, less .afm or .pfb; an italic's ends in i
};

// clang-format off
inline constexpr Twin TWINS[] = {
    {"TR", "qtmr"},   {"TB", "qtmb"},   {"TI", "qtmri"},   {"TBI", "qtmbi"},
    {"HR", "qhvr"},   {"HB", "qhvb"},   {"HI", "qhvri"},   {"HBI", "qhvbi"},
    {"HNR", "qhvcr"}, {"HNB", "qhvcb"}, {"HNI", "qhvcri"}, {"HNBI", "qhvcbi"},
    {"CR", "qcrr"},   {"CB", "qcrb"},   {"CI", "qcrri"},   {"CBI", "qcrbi"},
    {"PR", "qplr"},   {"PB", "qplb"},   {"PI", "qplri"},   {"PBI", "qplbi"},
    {"NR", "qcsr"},   {"NB", "qcsb"},   {"NI", "qcsri"},   {"NBI", "qcsbi"},
    {"BMR", "qbkr"},  {"BMB", "qbkb"},  {"BMI", "qbkri"},  {"BMBI", "qbkbi"},
    {"AR", "qagr"},   {"AB", "qagb"},   {"AI", "qagri"},   {"ABI", "qagbi"},
    {"ZCMI", "qzcmi"},
};
// clang-format on

inline std::string twin_name(const Twin& twin) {
  return std::string(TWIN_PREFIX) + std::string(twin.font);
}

// The prologue's declarations of the twins.
std::string twin_declarations();

} // namespace diaset
