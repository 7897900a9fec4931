// Where shortcut-wizard loads its window's module from: beside the program or under the
// installation's library folder, but only when the module and every folder above it belong to
// root or to the user and no one else may write them. Each case lays out a copy of the program in
// a temporary folder, with the real module or one that says it was planted.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "replay_process.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
const std::string kCannot = "shortcut-wizard: cannot open the window: ";
const std::string kRule =
    ": code is loaded only from files and folders of root or of this user that no one else may "
    "write\n";
const std::string kList = "100,60,\"C:\\OLD\\OLD.ICO\",\"Old\",\"C:\\OLD\\OLD.EXE\",0\r\n";

std::string ModuleName() {
  return fs::path(WIZARD_WINDOW_MODULE).filename().string();
}

// A copy of the program in `bin` (made with its parents).
void CopyProgram(const fs::path& bin) {
  fs::create_directories(bin);
  fs::copy_file(WIZARD_APP, bin / "shortcut-wizard");
}

// The module `from` copied into `folder` (made with its parents) under the module's name.
fs::path PlaceModule(const fs::path& folder, const char* from) {
  fs::create_directories(folder);
  const fs::path module = folder / ModuleName();
  fs::copy_file(from, module);
  return module;
}

// An installation in `prefix`: the program in bin/, the module `from` in its library folder.
fs::path Install(const fs::path& prefix, const char* from) {
  CopyProgram(prefix / "bin");
  PlaceModule(prefix / WIZARD_INSTALLED_MODULE_DIR, from);
  return prefix / "bin/shortcut-wizard";
}

void Chmod(const fs::path& path, mode_t mode) {
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

void Chown(const fs::path& path, uid_t owner) {
  ASSERT_EQ(::lchown(path.c_str(), owner, static_cast<gid_t>(-1)), 0) << path;
}

TEST(WindowModulePlaces, OnlyAModuleThatNoOneElseCouldHavePlacedIsLoaded) {
  struct Case {
    const char* name;
    bool needs_root;  // to give a file to another user
    bool display;     // DISPLAY names a display (one that is not there)
    // Lays out the program and its modules under `top`; returns the program's path.
    std::function<fs::path(const fs::path& top)> lay_out;
    // The line on stderr, TOP standing for the temporary folder; empty for the real module's
    // own line about the display, which shows that it was loaded.
    std::string refusal;
  };
  const std::string installed = WIZARD_INSTALLED_MODULE_DIR;
  const Case cases[] = {
      {"the real module beside the program", false, true,
       [](const fs::path& top) {
         CopyProgram(top / "bin");
         PlaceModule(top / "bin", WIZARD_WINDOW_MODULE);
         return top / "bin/shortcut-wizard";
       },
       ""},
      {"an installation whose folders are root's", false, true,
       [](const fs::path& top) { return Install(top / "prefix", WIZARD_WINDOW_MODULE); }, ""},
      {"an installation in a folder that all may write, with the sticky bit", false, true,
       [](const fs::path& top) {
         const fs::path program = Install(top / "shared/prefix", WIZARD_WINDOW_MODULE);
         Chmod(top / "shared", 01777);
         return program;
       },
       ""},
      {"an installation whose module folder is a link to another of root's folders", false, true,
       [&](const fs::path& top) {
         CopyProgram(top / "prefix/bin");
         PlaceModule(top / "elsewhere", WIZARD_WINDOW_MODULE);
         const fs::path link = top / "prefix" / installed;
         fs::create_directories(link.parent_path());
         // Relative, however deep the module's folder lies under the prefix.
         fs::create_directory_symlink(fs::relative(top / "elsewhere", link.parent_path()), link);
         return top / "prefix/bin/shortcut-wizard";
       },
       ""},
      {"without a display nothing is loaded, not even a module beside the program", false, false,
       [](const fs::path& top) {
         CopyProgram(top / "bin");
         PlaceModule(top / "bin", PLANTED_WINDOW_MODULE);
         return top / "bin/shortcut-wizard";
       },
       "shortcut-wizard: no display: DISPLAY is not set, WAYLAND_DISPLAY is not set. "
       "wizard-replay runs the wizard from a script without one.\n"},
      // The copy in a folder of the temporary folder, and another user's module folder where an
      // installation's would be (lib/shortcut-wizard, or lib/ARCH/shortcut-wizard) beside that
      // folder: it comes first, and is refused, not passed over.
      {"a module planted in the installed module folder of a copy, by another user", true, true,
       [&](const fs::path& top) {
         CopyProgram(top / "copy");
         PlaceModule(top / "copy", WIZARD_WINDOW_MODULE);
         const fs::path module = PlaceModule(top / installed, PLANTED_WINDOW_MODULE);
         Chown(module.parent_path(), kNobody);
         Chown(module, kNobody);
         Chmod(top, 01777);
         return top / "copy/shortcut-wizard";
       },
       kCannot + "TOP/" + installed + " belongs to nobody (uid 65534), mode 0755" + kRule},
      {"a module of another user in a folder of root's", true, true,
       [&](const fs::path& top) {
         CopyProgram(top / "bin");
         Chown(PlaceModule(top / "bin", PLANTED_WINDOW_MODULE), kNobody);
         return top / "bin/shortcut-wizard";
       },
       kCannot + "TOP/bin/" + ModuleName() + " belongs to nobody (uid 65534), mode 0755" + kRule},
      {"a folder above an installation that all may write, without the sticky bit", false, true,
       [](const fs::path& top) {
         const fs::path program = Install(top / "open/prefix", PLANTED_WINDOW_MODULE);
         Chmod(top / "open", 0777);
         return program;
       },
       kCannot + "TOP/open belongs to root (uid 0), mode 0777" + kRule},
      {"a module that its group may write", false, true,
       [&](const fs::path& top) {
         CopyProgram(top / "bin");
         Chmod(PlaceModule(top / "bin", PLANTED_WINDOW_MODULE), 0775);
         return top / "bin/shortcut-wizard";
       },
       kCannot + "TOP/bin/" + ModuleName() + " belongs to root (uid 0), mode 0775" + kRule},
      {"a link from a root's folder to a module in another user's folder", true, true,
       [&](const fs::path& top) {
         CopyProgram(top / "bin");
         const fs::path module = PlaceModule(top / "theirs", PLANTED_WINDOW_MODULE);
         Chown(top / "theirs", kNobody);
         fs::create_symlink("../theirs/" + ModuleName(), top / "bin" / ModuleName());
         return top / "bin/shortcut-wizard";
       },
       kCannot + "TOP/theirs belongs to nobody (uid 65534), mode 0755" + kRule},
  };
  const bool root = ::geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && !root) {
      std::cout << "skipped without root: " << c.name << '\n';
      continue;
    }
    const TempDir top, folder;
    // The layout's modes are the test's own, whatever the umask.
    Chmod(top.Path(), 0755);
    const fs::path program = c.lay_out(top.Path());
    folder.Write("desktop", kList);
    if (c.display) {
      ::setenv("DISPLAY", ":9999", 1);
    } else {
      ::unsetenv("DISPLAY");
    }
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    const ReplayResult window = RunProcess(program.string(), folder.Path(), {});
    ::unsetenv("DISPLAY");
    EXPECT_EQ(window.status, 5) << window.err;
    EXPECT_EQ(window.out, "");
    if (c.refusal.empty()) {
      EXPECT_EQ(window.err.rfind("shortcut-wizard: no display: DISPLAY=\":9999\"", 0), 0u)
          << window.err;
    } else {
      std::string refusal = c.refusal;
      if (const size_t at = refusal.find("TOP"); at != std::string::npos) {
        refusal.replace(at, 3, fs::canonical(top.Path()).string());
      }
      EXPECT_EQ(window.err, refusal);
    }
    EXPECT_EQ(window.err.find("planted"), std::string::npos) << window.err;
    EXPECT_EQ(folder.Read("desktop"), kList);
  }
}

}  // namespace
