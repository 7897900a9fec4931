#include "platform/headless/png_writer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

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

// A new file beside the picture's path, removed again unless it was renamed into place.
struct TemporaryFile {
  std::string path;
  bool renamed = false;
  ~TemporaryFile() {
    if (!path.empty() && !renamed) {
      ::unlink(path.c_str());
    }
  }
};

// Makes a new file in `folder` under a short hidden name of its own (the picture's name may be
// as long as a name can be), with the usual permissions. Returns its descriptor, or -1.
int CreateTemporaryFile(const std::string& folder, TemporaryFile& temporary) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary.path =
        folder + "/.png-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      if (fd < 0) {
        temporary.path.clear();
      }
      return fd;
    }
  }
  temporary.path.clear();
  return -1;
}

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
  // The picture is written whole under another name and then renamed over `path`: a reader sees
  // the old picture or the new one, never a part of one, and a link planted at `path` is
  // replaced, not followed.
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  TemporaryFile temporary;
  const int fd = CreateTemporaryFile(folder, temporary);
  std::unique_ptr<FILE, FileCloser> file(fd >= 0 ? ::fdopen(fd, "wb") : nullptr);
  if (!file) {
    error = path + ": " + std::strerror(errno);
    if (fd >= 0) {
      ::close(fd);
    }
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
    const int cause = errno;
    lib.destroy_write_struct(&png, &info);
    error = path + ": could not write the picture";
    if (cause != 0) {
      error += std::string(": ") + std::strerror(cause);
    }
    return false;
  }
  // A write that fails leaves its reason here for the message above.
  errno = 0;
  lib.init_io(png, file.get());
  lib.set_ihdr(png, info, area.Width(), area.Height(), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  lib.set_plte(png, info, palette, 16);
  lib.set_rows(png, info, rows.data());
  lib.write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  lib.destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0 || std::ferror(file.get()) || std::fclose(file.release()) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (::rename(temporary.path.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  temporary.renamed = true;
  return true;
}

}  // namespace platform::headless
