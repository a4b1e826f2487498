# Writes a text file into C++ source as a string_view, byte for byte:
#   cmake -DSOURCE=file -DOUTPUT=file.cpp -DNAME=name -P embed.cmake
file(READ "${SOURCE}" text)
if(text MATCHES "\\)embedded\"")
  message(FATAL_ERROR "${SOURCE} holds the raw string's closing delimiter")
endif()
file(WRITE "${OUTPUT}" "// Made by the build from ${SOURCE}; not to be edited.
#include <string_view>

namespace diaset {

extern const std::string_view ${NAME};
const std::string_view ${NAME} = R\"embedded(${text})embedded\";

} // namespace diaset
")
