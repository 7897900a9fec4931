# Writes the 1024 pattern bytes as a C++ array, after checking that they are the firmware's own.
set(EXPECTED_SHA256 4cd5079f275e2544bd396e9acd38895f88cba007be4b7069e9e2628166801413)
file(SHA256 ${INPUT} ACTUAL_SHA256)
if(NOT ACTUAL_SHA256 STREQUAL EXPECTED_SHA256)
  message(FATAL_ERROR "${INPUT} has SHA-256 ${ACTUAL_SHA256}, not the character patterns' "
                      "${EXPECTED_SHA256}")
endif()
file(READ ${INPUT} HEX HEX)
string(LENGTH "${HEX}" HEX_LENGTH)
if(NOT HEX_LENGTH EQUAL 2048)
  message(FATAL_ERROR "${INPUT} must hold exactly 1024 bytes")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," BYTES "${HEX}")
file(WRITE ${OUTPUT} "// Generated from data/pc-font-8x8.bin.\n#include \"platform/memory_window.h\"\n\nnamespace platform {\nconst std::array<uint8_t, 1024> kCharacterPatterns = {${BYTES}};\n}  // namespace platform\n")
