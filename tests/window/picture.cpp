#include "picture.h"

#include <cstdio>
#include <sstream>

#include "first_difference.h"
#include "platform/memory_window.h"
#include "png_reader.h"

RgbPicture ReadRgbPng(const std::string& path, std::string& error) {
  PngPicture png;
  if (!ReadPng(path, png, error)) {
    return RgbPicture{};
  }
  return RgbPicture{png.width, png.height, std::move(png.rgb)};
}

RgbPicture Scaled(const RgbPicture& picture, int scale) {
  RgbPicture scaled{picture.width * scale, picture.height * scale, {}};
  scaled.rgb.resize(static_cast<size_t>(scaled.width) * scaled.height * 3);
  for (int y = 0; y < scaled.height; ++y) {
    for (int x = 0; x < scaled.width; ++x) {
      scaled.Set(x, y, picture.At(x / scale, y / scale));
    }
  }
  return scaled;
}

RgbPicture Cropped(const RgbPicture& picture, int width, int height) {
  RgbPicture cropped{width, height, {}};
  cropped.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      cropped.Set(x, y, picture.At(x, y));
    }
  }
  return cropped;
}

std::string FirstDifference(const RgbPicture& actual, const RgbPicture& expected) {
  std::ostringstream message;
  if (actual.width != expected.width || actual.height != expected.height) {
    message << "size " << actual.width << "x" << actual.height << ", expected " << expected.width
            << "x" << expected.height;
    return message.str();
  }
  return Describe(ComparePixels(actual.width, actual.height, actual, expected), ColourText::kRgb);
}

void DrawConsoleText(RgbPicture& picture, std::string_view bytes) {
  int column = 0, row = 0;
  for (const char byte : bytes) {
    if (byte == '\r') {
      column = 0;
    } else if (byte == '\n') {
      ++row;
    } else {
      const auto code = static_cast<uint8_t>(byte);
      for (int line = 0; line < 8; ++line) {
        const uint8_t bits = code < 128 ? platform::kCharacterPatterns[code * 8 + line] : 0;
        for (int bit = 0; bit < 8; ++bit) {
          picture.Set(column * 8 + bit, row * 8 + line, (bits >> (7 - bit)) & 1 ? 0xFFFFFF : 0);
        }
      }
      ++column;
    }
  }
}
