// Reads a saved picture back as a screen of palette indices, for comparing it with an expected
// screen.
#pragma once

#include <png.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace wizard_test {

// The colours the wizard draws with, as the display shows them: 6-bit levels 0, 21, 42 and 63 are
// the bytes 00, 55, AA and FF.
struct ShownColour {
  uint8_t index, r, g, b;
};
inline constexpr ShownColour kShownColours[] = {
    {0, 0x00, 0x00, 0x00}, {1, 0x00, 0x00, 0xAA},  {7, 0xAA, 0xAA, 0xAA},
    {8, 0x55, 0x55, 0x55}, {15, 0xFF, 0xFF, 0xFF},
};

// The picture at `path` as palette indices, or nothing with `error` set when it cannot be read,
// is not 640x480, or holds a colour the wizard never draws.
inline std::optional<platform::Surface> ReadPicture(const std::string& path, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = path + ": " + image.message;
    return std::nullopt;
  }
  if (image.width != platform::kScreenWidth || image.height != platform::kScreenHeight) {
    png_image_free(&image);
    error = path + ": " + std::to_string(image.width) + "x" + std::to_string(image.height);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    error = path + ": " + image.message;
    return std::nullopt;
  }
  platform::Surface screen;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      const uint8_t* pixel = &rgb[3 * (y * platform::kScreenWidth + x)];
      bool known = false;
      for (const ShownColour& colour : kShownColours) {
        if (pixel[0] == colour.r && pixel[1] == colour.g && pixel[2] == colour.b) {
          screen.Set(x, y, colour.index);
          known = true;
          break;
        }
      }
      if (!known) {
        error =
            path + ": unexpected colour at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        return std::nullopt;
      }
    }
  }
  return screen;
}

}  // namespace wizard_test
