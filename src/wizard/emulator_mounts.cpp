#include "wizard/emulator_mounts.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "wizard/list_folder.h"

namespace wizard {

namespace {

// Bounds on what is read: configuration folders hold a handful of files of a few kilobytes.
constexpr size_t kConfigurationFilesPerFolder = 32;
constexpr size_t kConfigurationBytes = 1 << 20;

// The DOSBox family's configuration folders: the original's, the XDG one most variants share, the
// variants' own, and those of their Flatpak packages.
constexpr std::array<const char*, 2> kHomeConfigurationFolders = {".dosbox", ".config/dosbox"};
constexpr std::array<const char*, 3> kXdgConfigurationFolders = {"dosbox", "dosbox-x",
                                                                 "dosbox-staging"};
constexpr std::array<const char*, 2> kFlatpakConfigurationFolders = {
    ".var/app/io.github.dosbox-staging/config/dosbox",
    ".var/app/com.dosbox_x.DOSBox-X/config/dosbox-x"};
constexpr const char* kDosemuDriveC = ".dosemu/drive_c";

bool EqualsCaseless(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The line's words: runs of non-blanks, or a double-quoted run taken without its quotes.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[at]))) {
      ++at;
      continue;
    }
    std::string word;
    if (line[at] == '"') {
      const size_t close = line.find('"', at + 1);
      const size_t end = close == std::string_view::npos ? line.size() : close;
      word.assign(line.substr(at + 1, end - at - 1));
      at = end + 1;
    } else {
      while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at]))) {
        word += line[at++];
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

// The options of `mount` that take a value after them.
bool TakesValue(std::string_view option) {
  for (const char* name : {"-t", "-size", "-freesize", "-label", "-usecd"}) {
    if (EqualsCaseless(option, name)) {
      return true;
    }
  }
  return false;
}

// The host folder of one `mount` line, or empty when the line mounts none this search can use.
std::string MountedFolder(const std::vector<std::string>& words, const std::string& home) {
  if (words.empty()) {
    return "";
  }
  std::string_view command = words[0];
  if (!command.empty() && command[0] == '@') {
    command.remove_prefix(1);  // the batch file's "do not echo"
  }
  if (!EqualsCaseless(command, "mount")) {
    return "";
  }
  std::vector<std::string> places;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.size() > 1 && word[0] == '-') {
      if (EqualsCaseless(word, "-u")) {
        return "";
      }
      if (TakesValue(word) && i + 1 < words.size()) {
        ++i;
        if (EqualsCaseless(word, "-t") &&
            (EqualsCaseless(words[i], "cdrom") || EqualsCaseless(words[i], "iso"))) {
          return "";
        }
      }
      continue;
    }
    places.push_back(word);
  }
  if (places.size() < 2) {
    return "";
  }
  const std::string& drive = places[0];
  const bool is_drive = (drive.size() == 1 || (drive.size() == 2 && drive[1] == ':')) &&
                        std::isalpha(static_cast<unsigned char>(drive[0]));
  if (!is_drive) {
    return "";
  }
  std::string folder = places[1];
  if (folder == "~" || folder.starts_with("~/")) {
    if (home.empty()) {
      return "";
    }
    folder = home + folder.substr(1);
  }
  if (folder.empty() || folder[0] != '/') {
    return "";
  }
  while (folder.size() > 1 && folder.back() == '/') {
    folder.pop_back();
  }
  return folder;
}

void AddOnce(std::vector<std::string>& folders, std::string folder) {
  if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
    folders.push_back(std::move(folder));
  }
}

// Up to the first kConfigurationBytes of a file; empty when it cannot be read.
std::string ReadStart(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return "";
  }
  std::string text(kConfigurationBytes, '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t count = ::read(fd, text.data() + got, text.size() - got);
    if (count <= 0) {
      break;  // an error, an interrupted read or the end: what was read is kept
    }
    got += static_cast<size_t>(count);
  }
  ::close(fd);
  text.resize(got);
  return text;
}

// The .conf files of a folder, sorted by name, at most kConfigurationFilesPerFolder.
std::vector<std::string> ConfigurationFiles(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) {
    return names;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.size() > 5 && EqualsCaseless(name.substr(name.size() - 5), ".conf")) {
      names.emplace_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  if (names.size() > kConfigurationFilesPerFolder) {
    names.resize(kConfigurationFilesPerFolder);
  }
  for (std::string& name : names) {
    name = folder + "/" + name;
  }
  return names;
}

}  // namespace

SearchHome SearchHomeFromEnvironment() {
  return {HomeFolder(), ConfigurationFolder()};
}

std::vector<std::string> AutoexecMounts(std::string_view configuration, const std::string& home) {
  std::vector<std::string> folders;
  bool in_autoexec = false;
  while (!configuration.empty()) {
    const size_t end = configuration.find('\n');
    std::string_view line = configuration.substr(0, end);
    configuration.remove_prefix(end == std::string_view::npos ? configuration.size() : end + 1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) {
      line.remove_prefix(1);
    }
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
      line.remove_suffix(1);
    }
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      in_autoexec = EqualsCaseless(line.substr(1, line.size() - 2), "autoexec");
      continue;
    }
    if (in_autoexec) {
      AddOnce(folders, MountedFolder(Words(line), home));
    }
  }
  return folders;
}

std::vector<std::string> EmulatorMountedFolders(const SearchHome& where) {
  std::vector<std::string> folders;
  if (where.home.empty()) {
    return folders;
  }
  std::vector<std::string> configuration_folders;
  for (const char* folder : kHomeConfigurationFolders) {
    AddOnce(configuration_folders, where.home + "/" + folder);
  }
  for (const char* folder : kXdgConfigurationFolders) {
    AddOnce(configuration_folders, where.config_home + "/" + folder);
  }
  for (const char* folder : kFlatpakConfigurationFolders) {
    AddOnce(configuration_folders, where.home + "/" + folder);
  }
  for (const std::string& folder : configuration_folders) {
    for (const std::string& file : ConfigurationFiles(folder)) {
      for (std::string& mounted : AutoexecMounts(ReadStart(file), where.home)) {
        AddOnce(folders, std::move(mounted));
      }
    }
  }
  AddOnce(folders, where.home + "/" + kDosemuDriveC);
  return folders;
}

}  // namespace wizard
