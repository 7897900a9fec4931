// The row conversion that presents the screen, on each of its paths, against the plain rule:
// out[i] = colours[in[i] & 15], and nothing written past the row.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/frame_convert.h"

using namespace platform;

namespace {

constexpr uint32_t kUntouched = 0x12345678;

TEST(RowConverter, EveryPathGivesTheTableColourOfEveryIndex) {
  // Indices 0 to 255, so that the bits above the four planes are seen to be dropped.
  std::mt19937 random(7);
  std::vector<uint8_t> row(700);
  for (uint8_t& index : row) {
    index = static_cast<uint8_t>(random() & 0xFF);
  }
  ColourTable colours;
  for (uint32_t i = 0; i < colours.size(); ++i) {
    colours[i] = 0x80000000u | (i * 0x010203u) | (i << 27);  // every byte differs by index
  }
  std::vector<RowPath> paths = {RowPath::kBest, RowPath::kPortable};
  if (HasVectorRowPath()) {
    paths.push_back(RowPath::kVector);
  }
  for (const RowPath path : paths) {
    const RowConverter convert(colours, path);
    // Every length up to a little over two vector steps, then a whole row, from an odd start.
    for (const int length : {0, 1, 2, 3, 7, 15, 16, 17, 31, 32, 33, 40, 640}) {
      std::vector<uint32_t> out(static_cast<size_t>(length) + 1, kUntouched);
      convert(row.data() + 3, length, out.data());
      for (int i = 0; i < length; ++i) {
        ASSERT_EQ(out[i], colours[row[3 + i] & 15])
            << "path " << static_cast<int>(path) << ", length " << length << ", pixel " << i;
      }
      ASSERT_EQ(out[length], kUntouched)
          << "path " << static_cast<int>(path) << " wrote past " << length << " pixels";
    }
  }
}

}  // namespace
