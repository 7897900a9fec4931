#include "wizard/list_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <utility>

namespace wizard {

namespace {

struct QueuedFolder {
  std::string path;
  int depth = 0;  // 0: a mounted folder, which may itself be a link
};

struct Search {
  const ListSearchLimits& limits;
  const MillisecondClock& now_ms;
  uint64_t deadline_ms = 0;
  size_t entries_read = 0;
  std::set<std::pair<dev_t, ino_t>> folders_seen;
  std::vector<FoundListFolder> found;

  bool Spent() const { return entries_read >= limits.entries || now_ms() >= deadline_ms; }

  // Reads one folder: notes its list, if it holds exactly one, and queues its subfolders.
  void ReadFolder(const QueuedFolder& folder, std::deque<QueuedFolder>& queue) {
    // A mounted folder may itself be a link; below it no link is followed.
    const int flags =
        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (folder.depth == 0 ? 0 : O_NOFOLLOW);
    const int fd = ::open(folder.path.c_str(), flags);
    if (fd < 0) {
      return;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !folders_seen.insert({status.st_dev, status.st_ino}).second) {
      ::close(fd);
      return;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
    if (!dir) {
      ::close(fd);
      return;
    }
    std::vector<FoundListFolder> lists;
    while (entries_read < limits.entries) {
      const dirent* entry = ::readdir(dir.get());
      if (entry == nullptr) {
        break;
      }
      ++entries_read;
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        continue;
      }
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN) {
        struct stat entry_status {};
        if (::fstatat(::dirfd(dir.get()), name, &entry_status, AT_SYMLINK_NOFOLLOW) != 0) {
          continue;
        }
        type = S_ISDIR(entry_status.st_mode)   ? DT_DIR
               : S_ISLNK(entry_status.st_mode) ? DT_LNK
                                               : DT_REG;
      }
      if (IsListName(name)) {
        // A regular file, or a link to one, as the list's name rule takes it.
        struct stat list_status {};
        if (::fstatat(::dirfd(dir.get()), name, &list_status, 0) == 0 &&
            S_ISREG(list_status.st_mode)) {
          lists.push_back(
              {folder.path, name,
               int64_t{list_status.st_mtim.tv_sec} * 1000000000 + list_status.st_mtim.tv_nsec});
        }
      }
      if (type == DT_DIR && folder.depth < limits.depth) {
        queue.push_back({folder.path + "/" + name, folder.depth + 1});
      }
    }
    // Two lists in one folder: no program can know which one the shell reads.
    if (lists.size() == 1) {
      found.push_back(std::move(lists.front()));
    }
  }
};

}  // namespace

bool IsListName(const char* name) {
  return ::strcasecmp(name, "desktop") == 0;
}

std::vector<FoundListFolder> FindListFolders(const std::vector<std::string>& mounted_folders,
                                             const ListSearchLimits& limits,
                                             const ListFolderCheck& reads_whole,
                                             const MillisecondClock& now_ms) {
  Search search{limits, now_ms, 0, 0, {}, {}};
  search.deadline_ms = now_ms() + limits.budget_ms;
  // One queue for all mounted folders: the levels near the top of each are read before the
  // deep ones of any, so that a large first mount cannot use up the bounds alone.
  std::deque<QueuedFolder> queue;
  for (const std::string& mounted : mounted_folders) {
    queue.push_back({mounted, 0});
  }
  while (!queue.empty() && !search.Spent()) {
    const QueuedFolder folder = std::move(queue.front());
    queue.pop_front();
    search.ReadFolder(folder, queue);
  }
  std::vector<FoundListFolder>& found = search.found;
  std::stable_sort(found.begin(), found.end(),
                   [](const FoundListFolder& a, const FoundListFolder& b) {
                     return a.modified_ns > b.modified_ns;
                   });
  // The checks read whole lists: they get a budget of their own, so that a walk that spent its
  // budget still keeps what it found.
  const uint64_t checks_deadline_ms = now_ms() + limits.budget_ms;
  std::vector<FoundListFolder> whole;
  for (FoundListFolder& candidate : found) {
    if (whole.size() >= limits.folders || now_ms() >= checks_deadline_ms) {
      break;
    }
    if (reads_whole(candidate.folder)) {
      whole.push_back(std::move(candidate));
    }
  }
  return whole;
}

std::vector<FoundListFolder> FindListFolders(const std::vector<std::string>& mounted_folders,
                                             const ListSearchLimits& limits,
                                             const ListFolderCheck& reads_whole) {
  return FindListFolders(mounted_folders, limits, reads_whole, [] {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  });
}

}  // namespace wizard
