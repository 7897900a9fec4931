#include "window_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/display_variables.h"
#include "platform/error_numbers.h"
#include "trusted_file.h"
#include "window_entry.h"

namespace {

int CannotOpenTheWindow(const char* program, const char* why) {
  std::cerr << program << ": cannot open the window: " << (why ? why : "no reason given") << '\n';
  return platform::kIllegalFunctionCall;
}

bool Exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

// The module's file in the folder `relative` to `program_folder` (both without a trailing slash),
// each leading ".." taking one folder off the program's, so that a message names a plain path.
std::string ModuleIn(std::string program_folder, std::string_view relative,
                     std::string_view module_name) {
  while (relative == ".." || relative.starts_with("../")) {
    const size_t slash = program_folder.rfind('/');
    program_folder.erase(slash == std::string::npos ? 0 : slash);
    relative.remove_prefix(relative.size() > 2 ? 3 : 2);
  }
  std::string path = std::move(program_folder);
  if (!relative.empty()) {
    path.append("/").append(relative);
  }
  return path.append("/").append(module_name);
}

}  // namespace

int RunWindowFromModule(const char* program, bool folder_given, bool choose_list) {
  // Nothing is loaded for a window that could not be shown.
  if (!platform::AnyDisplayNamed()) {
    std::cerr << platform::NoDisplayLine() << '\n';
    return platform::kIllegalFunctionCall;
  }
  // The program's own folder, whichever way it was started: a relocated installation finds its
  // module as the one in /usr does, and no environment variable is needed.
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
  if (length <= 0 || length == static_cast<ssize_t>(sizeof self)) {
    const std::string why =
        std::string("/proc/self/exe: ") + (length < 0 ? std::strerror(errno) : "no path");
    return CannotOpenTheWindow(program, why.c_str());
  }
  const std::string executable(self, static_cast<size_t>(length));
  const std::string folder = executable.substr(0, executable.rfind('/'));
  // Installed, the module is in its own folder under the library folder; in the build folder it
  // lies beside the program.
  const std::string installed = ModuleIn(folder, WIZARD_INSTALLED_MODULE_DIR, WIZARD_WINDOW_MODULE);
  const std::string beside = ModuleIn(folder, "", WIZARD_WINDOW_MODULE);
  const std::string& path = Exists(installed) || !Exists(beside) ? installed : beside;

  // Loaded through the descriptor that was checked: the name might lead elsewhere by now.
  const TrustedFile file = OpenTrustedFile(path);
  if (file.fd < 0) {
    return CannotOpenTheWindow(program, file.reason.c_str());
  }
  const std::string opened = "/proc/self/fd/" + std::to_string(file.fd);
  // The module's own symbols are bound as it loads (it is linked with -z now), so a missing SDL2
  // fails here; the fifty libraries under SDL2 bind theirs as they are called, which is most of
  // what loading them eagerly would cost.
  void* module = ::dlopen(opened.c_str(), RTLD_LAZY | RTLD_LOCAL);
  ::close(file.fd);
  if (module == nullptr) {
    // Said of the module's path, not of the descriptor's.
    std::string why = ::dlerror();
    if (why.starts_with(opened + ":")) {
      why.replace(0, opened.size(), path);
    }
    return CannotOpenTheWindow(program, why.c_str());
  }
  const auto entry = reinterpret_cast<WindowEntry>(::dlsym(module, kWindowEntryName));
  if (entry == nullptr) {
    return CannotOpenTheWindow(program, ::dlerror());
  }
  return entry(program, folder_given ? 1 : 0, choose_list ? 1 : 0);
}
