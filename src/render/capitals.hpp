// Capitals: what the prologue gives groff so that every Vietnamese letter upper-cases wherever
// groff or a macro package upper-cases text.
#pragma once

#include <string>

namespace diaset {

// The definitions: the capital each letter's name becomes under groff's .stringup, and the
// letters mom's .CAPS translates.
std::string capital_definitions();

} // namespace diaset
