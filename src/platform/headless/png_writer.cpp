#include "platform/headless/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/palette.h"

namespace platform::headless {
namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

bool WritePng(const std::string& path, const Surface& surface, std::string& error) {
  return WritePngArea(path, surface, Rect{0, 0, kScreenWidth - 1, kScreenHeight - 1}, error);
}

bool WritePngArea(const std::string& path, const Surface& surface, const Rect& area,
                  std::string& error) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = path + ": out of memory";
    return false;
  }
  std::vector<png_bytep> rows(area.Height());
  for (int y = 0; y < area.Height(); ++y) {
    rows[y] = const_cast<png_bytep>(surface.Row(area.y1 + y)) + area.x1;
  }
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    palette[i] = {kDefaultPalette[i].r, kDefaultPalette[i].g, kDefaultPalette[i].b};
  }
  // libpng reports failures by jumping back here; nothing below owns C++ resources.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = path + ": could not write the picture";
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, area.Width(), area.Height(), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 16);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace platform::headless
