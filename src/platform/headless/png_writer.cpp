#include "platform/headless/png_writer.h"

#include <dlfcn.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/screen/palette.h"

namespace platform::headless {
namespace {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

#define WIZARD_STRING(x) #x
#define WIZARD_NUMBER_TEXT(x) WIZARD_STRING(x)
constexpr const char* kPngLibrary = "libpng" WIZARD_NUMBER_TEXT(
    PNG_LIBPNG_VER_DLLNUM) ".so." WIZARD_NUMBER_TEXT(PNG_LIBPNG_VER_SONUM);

// The part of libpng a picture needs. It is loaded with the first picture, not at start: loading
// it and the maths library it needs cost a run that takes no picture a sixth of a bare process's
// start-up.
struct PngLibrary {
  decltype(&png_create_write_struct) create_write_struct = nullptr;
  decltype(&png_create_info_struct) create_info_struct = nullptr;
  decltype(&png_destroy_write_struct) destroy_write_struct = nullptr;
  decltype(&png_set_longjmp_fn) set_longjmp_fn = nullptr;
  decltype(&png_init_io) init_io = nullptr;
  decltype(&png_set_IHDR) set_ihdr = nullptr;
  decltype(&png_set_PLTE) set_plte = nullptr;
  decltype(&png_set_rows) set_rows = nullptr;
  decltype(&png_write_png) write_png = nullptr;
  std::string failure;  // why it could not be loaded; empty when it was
};

const PngLibrary& LoadPngLibrary() {
  static const PngLibrary library = [] {
    PngLibrary loaded;
    void* handle = dlopen(kPngLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* reason = dlerror();
      loaded.failure = reason ? reason : kPngLibrary;
      return loaded;
    }
    auto find = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
      if (!function && loaded.failure.empty()) {
        loaded.failure = std::string(kPngLibrary) + " has no " + name;
      }
    };
    find(loaded.create_write_struct, "png_create_write_struct");
    find(loaded.create_info_struct, "png_create_info_struct");
    find(loaded.destroy_write_struct, "png_destroy_write_struct");
    find(loaded.set_longjmp_fn, "png_set_longjmp_fn");
    find(loaded.init_io, "png_init_io");
    find(loaded.set_ihdr, "png_set_IHDR");
    find(loaded.set_plte, "png_set_PLTE");
    find(loaded.set_rows, "png_set_rows");
    find(loaded.write_png, "png_write_png");
    return loaded;  // the library stays loaded for the pictures to come
  }();
  return library;
}

}  // namespace

bool WritePng(const std::string& path, const Surface& surface, std::string& error) {
  return WritePngArea(path, surface, Rect{0, 0, kScreenWidth - 1, kScreenHeight - 1}, error);
}

bool WritePngArea(const std::string& path, const Surface& surface, const Rect& area,
                  std::string& error) {
  const PngLibrary& lib = LoadPngLibrary();
  if (!lib.failure.empty()) {
    error = path + ": " + lib.failure;
    return false;
  }
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = lib.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? lib.create_info_struct(png) : nullptr;
  if (!info) {
    lib.destroy_write_struct(&png, nullptr);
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
  // libpng reports failures by jumping back here (png_jmpbuf, through the loaded library);
  // nothing below owns C++ resources.
  if (setjmp(*lib.set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
    lib.destroy_write_struct(&png, &info);
    error = path + ": could not write the picture";
    return false;
  }
  lib.init_io(png, file.get());
  lib.set_ihdr(png, info, area.Width(), area.Height(), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  lib.set_plte(png, info, palette, 16);
  lib.set_rows(png, info, rows.data());
  lib.write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  lib.destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace platform::headless
