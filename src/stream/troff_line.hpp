// The troff line reader is troff/troff_line.hpp, beside troff's escapes; this name stays for the
// code that includes it by its old place.
#pragma once

#include "troff/troff_line.hpp"
