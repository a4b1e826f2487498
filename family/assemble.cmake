# Writes diaset-font: the script with the letter table's letters and the conversion in it.
#   cmake -DLETTERS=HELPER -DSCRIPT=diaset-font.sh -DCONVERT=convert.py -DKERNING=kerning.py
#         -DOUT=FILE -P assemble.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${LETTERS} OUTPUT_VARIABLE letters RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR letters STREQUAL "")
  message(FATAL_ERROR "${LETTERS} failed: ${status}")
endif()
file(READ ${SCRIPT} script)
file(READ ${CONVERT} convert)
string(STRIP "${convert}" convert)
file(READ ${KERNING} kerning)
string(STRIP "${kerning}" kerning)
string(REPLACE "@LETTERS@" "${letters}" script "${script}")
string(REPLACE "@CONVERT@" "${convert}" script "${script}")
string(REPLACE "@KERNING@" "${kerning}" script "${script}")
file(WRITE ${OUT}.new "${script}")
file(CHMOD ${OUT}.new PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
file(RENAME ${OUT}.new ${OUT})
