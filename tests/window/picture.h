// Pictures as 8-bit RGB, from the headless backend's PNG files or from the X screen, compared
// pixel for pixel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RgbPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // three bytes a pixel, row by row

  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  void Set(int x, int y, uint32_t colour) {
    uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = static_cast<uint8_t>(colour >> 16);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour);
  }
};

// A PNG file's picture (read with the shared PNG reader); empty, with the reason, when it cannot.
RgbPicture ReadRgbPng(const std::string& path, std::string& error);

// Every pixel becomes a scale x scale square.
RgbPicture Scaled(const RgbPicture& picture, int scale);

// The top left width x height of the picture.
RgbPicture Cropped(const RgbPicture& picture, int width, int height);

// Empty when the pictures are the same; otherwise their sizes, or the first differing pixel with
// both colours and how many differ (first_difference.h).
std::string FirstDifference(const RgbPicture& actual, const RgbPicture& expected);

// The report as a text console shows it: from the top left in 8x8 cells, white on black, each
// character from the firmware's pattern (bit 7 leftmost); carriage return to the row's start, line
// feed to the next row.
void DrawConsoleText(RgbPicture& picture, std::string_view bytes);
