#include "trusted_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

// Root's and the user's own files are the only ones whose content they control.
bool TrustedOwner(uid_t owner) {
  return owner == 0 || owner == ::geteuid();
}

bool Trusted(const struct stat& status) {
  if (!TrustedOwner(status.st_uid)) {
    return false;
  }
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
    return true;
  }
  // In a sticky folder others may add names but neither rename nor remove those of its owner.
  return S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
}

std::string OwnerName(uid_t owner) {
  std::string name = std::to_string(owner);
  if (const struct passwd* entry = ::getpwuid(owner)) {
    name = std::string(entry->pw_name) + " (uid " + name + ")";
  }
  return name;
}

std::string Untrusted(const std::string& path, const struct stat& status) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
  return path + " belongs to " + OwnerName(status.st_uid) + ", mode " + mode +
         ": code is loaded only from files and folders of root or of this user that no one else "
         "may write";
}

std::string Failed(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

// The folders walked so far, each open as a path descriptor, with their paths; the root first.
class FolderWalk {
 public:
  ~FolderWalk() {
    for (const Folder& folder : folders_) {
      ::close(folder.fd);
    }
  }
  int Fd() const { return folders_.back().fd; }
  std::string PathOf(const std::string& name) const {
    return (folders_.size() > 1 ? folders_.back().path : "") + "/" + name;
  }
  void Enter(int fd, std::string path) { folders_.push_back({fd, std::move(path)}); }
  // ".." of the root is the root, as in any path.
  void Leave() {
    if (folders_.size() > 1) {
      ::close(folders_.back().fd);
      folders_.pop_back();
    }
  }
  void BackToRoot() {
    while (folders_.size() > 1) {
      Leave();
    }
  }

 private:
  struct Folder {
    int fd;
    std::string path;
  };
  std::vector<Folder> folders_;
};

void PushPath(std::deque<std::string>& names, const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = std::min(path.find('/', start), path.size());
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  names.insert(names.begin(), parts.begin(), parts.end());
}

}  // namespace

TrustedFile OpenTrustedFile(const std::string& path) {
  TrustedFile result;
  FolderWalk walk;
  const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) {
    result.reason = Failed("/", errno);
    return result;
  }
  walk.Enter(root, "/");
  struct stat status {};
  if (::fstat(root, &status) != 0) {
    result.reason = Failed("/", errno);
    return result;
  }
  if (!Trusted(status)) {
    result.reason = Untrusted("/", status);
    return result;
  }
  std::deque<std::string> names;
  PushPath(names, path);
  int links = 0;
  while (!names.empty()) {
    const std::string name = names.front();
    names.pop_front();
    if (name.empty() || name == ".") {
      continue;
    }
    if (name == "..") {
      walk.Leave();
      continue;
    }
    const std::string here = walk.PathOf(name);
    const int fd = ::openat(walk.Fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &status) != 0) {
      // A file not there is said of the whole path, which the reader looked for.
      result.reason = Failed(errno == ENOENT ? path : here, errno);
      if (fd >= 0) {
        ::close(fd);
      }
      return result;
    }
    if (S_ISLNK(status.st_mode)) {
      // The link lies in a folder that only trusted users may change: its target is theirs.
      char target[PATH_MAX];
      const ssize_t length = ::readlinkat(fd, "", target, sizeof target);
      ::close(fd);
      if (length <= 0 || length == static_cast<ssize_t>(sizeof target) || ++links > kMaxLinks) {
        result.reason = Failed(here, length < 0 ? errno : ELOOP);
        return result;
      }
      const std::string destination(target, static_cast<size_t>(length));
      if (destination.front() == '/') {
        walk.BackToRoot();
      }
      PushPath(names, destination);
      continue;
    }
    if (!Trusted(status)) {
      ::close(fd);
      result.reason = Untrusted(here, status);
      return result;
    }
    if (S_ISDIR(status.st_mode)) {
      walk.Enter(fd, here);
      continue;
    }
    ::close(fd);
    if (!names.empty()) {
      result.reason = Failed(here, ENOTDIR);
      return result;
    }
    if (!S_ISREG(status.st_mode)) {
      result.reason = here + ": not a regular file";
      return result;
    }
    // The same file, now open for reading: the folder it lies in is trusted, so no one else could
    // have put another in its place since.
    const int file = ::openat(walk.Fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened {};
    if (file < 0 || ::fstat(file, &opened) != 0) {
      result.reason = Failed(here, errno);
      if (file >= 0) {
        ::close(file);
      }
      return result;
    }
    if (opened.st_dev != status.st_dev || opened.st_ino != status.st_ino || !Trusted(opened)) {
      ::close(file);
      result.reason = Untrusted(here, opened);
      return result;
    }
    result.fd = file;
    return result;
  }
  result.reason = Failed(path, EISDIR);
  return result;
}
