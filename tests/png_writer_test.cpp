// Saved pictures: 640x480, 8 bits a channel or a palette index, in the palette's exact colours.
#include <gtest/gtest.h>

#include <png.h>

#include "first_difference.h"
#include "platform/headless/png_writer.h"
#include "png_reader.h"
#include "temp_dir.h"
#include "test_palette.h"

using namespace platform;

namespace {

TEST(WritePng, SavesEveryPaletteIndexAsItsExactColour) {
  // Sixteen columns of 40 pixels, column i in colour i, and a mark of colour 15 at (0, 479).
  Surface surface;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int i = 0; i < 16; ++i) {
      surface.FillRow(40 * i, 40 * i + 39, y, static_cast<uint8_t>(i));
    }
  }
  surface.Set(0, 479, 15);
  const TempDir dir;
  std::string error;
  ASSERT_TRUE(headless::WritePng((dir / "stripes.png").string(), surface, error)) << error;

  PngPicture picture;
  ASSERT_TRUE(ReadPng((dir / "stripes.png").string(), picture, error)) << error;
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 480);
  EXPECT_EQ(picture.bit_depth, 8);
  EXPECT_TRUE(picture.colour_type == PNG_COLOR_TYPE_PALETTE ||
              picture.colour_type == PNG_COLOR_TYPE_RGB)
      << picture.colour_type;
  struct Stripes {
    uint32_t At(int x, int y) const {
      return (x == 0 && y == 479) ? 0xFFFFFF : kPictureColours[x / 40];
    }
  };
  const PixelDifference difference = ComparePixels(640, 480, picture, Stripes{});
  EXPECT_EQ(difference.count, 0) << Describe(difference, ColourText::kRgb);
}

TEST(WritePng, ReportsAFileItCannotWrite) {
  const TempDir dir;
  Surface surface;
  std::string error;
  EXPECT_FALSE(headless::WritePng((dir / "missing" / "x.png").string(), surface, error));
  EXPECT_NE(error.find("x.png"), std::string::npos) << error;
}

}  // namespace
