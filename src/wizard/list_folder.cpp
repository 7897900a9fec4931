#include "wizard/list_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/any_case.h"
#include "platform/files/retry.h"
#include "platform/files/whole_writes.h"
#include "wizard/check_list.h"
#include "wizard/error_line.h"
#include "wizard/list_access.h"
#include "wizard/list_reading.h"

namespace wizard {

using platform::RetryOnInterrupt;

namespace {

constexpr const char* kFileInConfig = "/shortcut-wizard/list-folder";
// A path and its line feed; a file much longer than any path is not one a person wrote.
constexpr size_t kMostBytes = 64 * 1024;

std::string Described(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

// Makes `folder` and the folders above it that are missing, private as the configuration folder
// should be. 0, or the errno with `error` naming the folder.
int MakeFolders(platform::FileSystem& fs, const std::string& folder, std::string& error) {
  struct stat status {};
  if (folder.empty() || fs.Stat(folder.c_str(), &status) == 0) {
    return 0;
  }
  const size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    if (const int failed = MakeFolders(fs, folder.substr(0, slash), error)) {
      return failed;
    }
  }
  if (fs.Mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    const int failed = errno;
    error = Described(folder, failed);
    return failed;
  }
  return 0;
}

}  // namespace

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return home;
  }
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/' ? entry->pw_dir
                                                                                 : "";
}

std::string ConfigurationFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') {
    return config;
  }
  const std::string home = HomeFolder();
  return home.empty() ? "" : (home == "/" ? "" : home) + "/.config";
}

std::string RememberedFolderFile() {
  const std::string config = ConfigurationFolder();
  return config.empty() ? "" : config + kFileInConfig;
}

std::string CurrentFolder() {
  std::string folder(PATH_MAX, '\0');
  if (::getcwd(folder.data(), folder.size()) == nullptr) {
    return "";
  }
  folder.resize(folder.find('\0'));
  return folder;
}

RememberedFolder ReadRememberedFolder(platform::FileSystem& fs) {
  RememberedFolder remembered;
  const std::string file = RememberedFolderFile();
  if (file.empty()) {
    return remembered;
  }
  const int fd = RetryOnInterrupt(
      [&] { return fs.Open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0); });
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) {
      remembered.state = RememberedFolder::State::kBroken;
      remembered.error = Described(file, errno) + "; it should name the desktop list's folder";
    }
    return remembered;
  }
  std::string bytes(kMostBytes + 1, '\0');
  size_t got = 0;
  int read_error = 0;
  while (got < bytes.size()) {
    const ssize_t part =
        RetryOnInterrupt([&] { return fs.Read(fd, bytes.data() + got, bytes.size() - got); });
    if (part <= 0) {
      read_error = part < 0 ? errno : 0;
      break;
    }
    got += static_cast<size_t>(part);
  }
  fs.Close(fd);
  bytes.resize(got);
  remembered.state = RememberedFolder::State::kBroken;
  if (read_error != 0) {
    remembered.error = Described(file, read_error);
    return remembered;
  }
  // The path, then nothing but blank lines.
  std::vector<std::string> lines;
  for (size_t start = 0; start <= bytes.size();) {
    const size_t end = std::min(bytes.find('\n', start), bytes.size());
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  const std::string wanted = "; it should hold the absolute path of the desktop list's folder";
  const std::string& path = lines.front();
  if (got > kMostBytes) {
    remembered.error = file + ": longer than any path" + wanted;
  } else if (path.empty()) {
    remembered.error = file + ":1: the line is empty" + wanted;
  } else if (path.front() != '/' || path.find('\0') != std::string::npos) {
    remembered.error = file + ":1: \"" + path + "\" is not an absolute path" + wanted;
  } else {
    struct stat status {};
    if (fs.Stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
      remembered.error = file + ":1: " + path + " is not a folder" + wanted;
    }
    for (size_t i = 1; i < lines.size() && remembered.error.empty(); ++i) {
      if (!lines[i].empty()) {
        remembered.error = file + ":" + std::to_string(i + 1) +
                           ": a second line; the file holds one path, the desktop list's folder";
      }
    }
  }
  if (remembered.error.empty()) {
    remembered.state = RememberedFolder::State::kFolder;
    remembered.folder = path;
  }
  return remembered;
}

FolderCheck CheckListFolder(const std::string& folder, const std::string& origin,
                            platform::FileSystem& fs) {
  FolderCheck check;
  ListName name = NameTheList(folder, fs);
  name.origin = origin;
  check.list_path = name.path;
  check.status = OpenListAsFinishWill(fs, name.path);
  if (check.status == 0) {
    const ListCheck reading = CheckList(fs, name.path);
    check.status = reading.status;
    if (reading.failed_reading) {
      check.failed_reading = true;
      check.line = reading.place.line;
      check.column = reading.place.column;
      name.path += ":" + std::to_string(check.line) + ":" + std::to_string(check.column);
    }
  }
  if (check.status != 0) {
    check.words = ListErrorWords(name, check.status);
  }
  return check;
}

int RememberListFolder(const std::string& folder, std::string& error, platform::FileSystem& fs) {
  const std::string file = RememberedFolderFile();
  if (file.empty()) {
    error = "no home folder to keep the remembered folder in (HOME is not set)";
    return ENOENT;
  }
  if (folder.empty() || folder.front() != '/' || folder.find('\n') != std::string::npos) {
    error = "\"" + folder + "\" is not an absolute path on one line";
    return EINVAL;
  }
  const std::string config_folder = file.substr(0, file.rfind('/'));
  if (const int failed = MakeFolders(fs, config_folder, error)) {
    return failed;
  }
  // A name of this process's own: two programs remembering at once never write the same new file.
  const std::string fresh = file + ".new-" + std::to_string(::getpid());
  const int fd = RetryOnInterrupt([&] {
    return fs.Open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  });
  if (fd < 0) {
    const int failed = errno;
    error = Described(fresh, failed);
    return failed;
  }
  int failed = platform::WriteAll(fs, fd, folder + "\n");
  if (failed == 0 && RetryOnInterrupt([&] { return fs.Fsync(fd); }) != 0) {
    failed = errno;
  }
  if (fs.Close(fd) != 0 && failed == 0 && errno != EINTR) {
    failed = errno;
  }
  const std::string* failed_on = &fresh;
  if (failed == 0 && fs.Rename(fresh.c_str(), file.c_str()) != 0) {
    failed = errno;
    failed_on = &file;
  }
  if (failed != 0) {
    error = Described(*failed_on, failed);
    fs.Unlink(fresh.c_str());
    return failed;
  }
  platform::SyncFolderOf(fs, file);
  return 0;
}

int ForgetListFolder(std::string& error, platform::FileSystem& fs) {
  const std::string file = RememberedFolderFile();
  if (file.empty() || fs.Unlink(file.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) {
    return 0;
  }
  const int failed = errno;
  error = Described(file, failed);
  return failed;
}

ListChoice ChooseListFolder(bool folder_given, platform::FileSystem& fs) {
  ListChoice choice;
  const std::string current = CurrentFolder();
  if (folder_given) {
    choice.origin = ListOrigin::kGiven;
    choice.folder = current;
    return choice;
  }
  const std::string here = (current == "/" ? "" : current) + "/" + kListFileName;
  if (!current.empty() && platform::FindAnyCase(fs, here).present) {
    choice.origin = ListOrigin::kCurrent;
    choice.folder = current;
    return choice;
  }
  const RememberedFolder remembered = ReadRememberedFolder(fs);
  if (remembered.state == RememberedFolder::State::kFolder) {
    choice.origin = ListOrigin::kRemembered;
    choice.folder = remembered.folder;
  } else {
    choice.remembered_error = remembered.error;
  }
  return choice;
}

std::string OriginWords(const ListChoice& choice) {
  switch (choice.origin) {
    case ListOrigin::kGiven:
      return "given with -C";
    case ListOrigin::kCurrent:
      return "the current folder";
    case ListOrigin::kRemembered:
      return "the folder remembered in " + RememberedFolderFile();
    case ListOrigin::kNone:
      break;
  }
  return "";
}

}  // namespace wizard
