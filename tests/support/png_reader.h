// Reads a saved picture back as 8-bit RGB, with libpng, to check what the headless host wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngPicture {
  int width = 0;
  int height = 0;
  int bit_depth = 0;         // as the file's header states it
  int colour_type = 0;       // PNG_COLOR_TYPE_*, as the file's header states it
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, rows top first

  uint32_t At(int x, int y) const {  // 0xRRGGBB
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<uint32_t>(rgb[i]) << 16 | static_cast<uint32_t>(rgb[i + 1]) << 8 |
           rgb[i + 2];
  }
};

// Returns false with a reason when the file is missing or is not a PNG libpng can read.
bool ReadPng(const std::string& path, PngPicture& picture, std::string& error);
