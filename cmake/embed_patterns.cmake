# Writes the 1024 pattern bytes as a C++ array.
file(READ ${INPUT} HEX HEX)
string(LENGTH "${HEX}" HEX_LENGTH)
if(NOT HEX_LENGTH EQUAL 2048)
  message(FATAL_ERROR "${INPUT} must hold exactly 1024 bytes")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," BYTES "${HEX}")
file(WRITE ${OUTPUT} "// Generated from data/pc-font-8x8.bin.\n#include \"platform/memory_window.h\"\n\nnamespace platform {\nconst std::array<uint8_t, 1024> kCharacterPatterns = {${BYTES}};\n}  // namespace platform\n")
