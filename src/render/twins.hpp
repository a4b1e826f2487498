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
  std::string_view afm;  // the TeX Gyre font's file name, less .afm or .pfb
  bool italic;
};

// clang-format off
inline constexpr Twin TWINS[] = {
    {"TR",   "qtmr",   false}, {"TB",   "qtmb",   false}, {"TI",   "qtmri",  true}, {"TBI",   "qtmbi",  true},
    {"HR",   "qhvr",   false}, {"HB",   "qhvb",   false}, {"HI",   "qhvri",  true}, {"HBI",   "qhvbi",  true},
    {"HNR",  "qhvcr",  false}, {"HNB",  "qhvcb",  false}, {"HNI",  "qhvcri", true}, {"HNBI",  "qhvcbi", true},
    {"CR",   "qcrr",   false}, {"CB",   "qcrb",   false}, {"CI",   "qcrri",  true}, {"CBI",   "qcrbi",  true},
    {"PR",   "qplr",   false}, {"PB",   "qplb",   false}, {"PI",   "qplri",  true}, {"PBI",   "qplbi",  true},
    {"NR",   "qcsr",   false}, {"NB",   "qcsb",   false}, {"NI",   "qcsri",  true}, {"NBI",   "qcsbi",  true},
    {"BMR",  "qbkr",   false}, {"BMB",  "qbkb",   false}, {"BMI",  "qbkri",  true}, {"BMBI",  "qbkbi",  true},
    {"AR",   "qagr",   false}, {"AB",   "qagb",   false}, {"AI",   "qagri",  true}, {"ABI",   "qagbi",  true},
    {"ZCMI", "qzcmi",  true},
};
// clang-format on

inline std::string twin_name(const Twin& twin) {
  return std::string(TWIN_PREFIX) + std::string(twin.font);
}

// The prologue's declarations of the twins.
std::string twin_declarations();

} // namespace diaset
