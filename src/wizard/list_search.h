// The search for desktop lists under the folders DOS emulators mount: the rows the list page
// offers. Bounded in depth, entries and time, so that a huge home costs the page little.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wizard {

struct ListSearchLimits {
  int depth = 4;             // folder levels below a mounted folder that are read
  size_t entries = 20000;    // folder entries read, over every mounted folder
  uint64_t budget_ms = 250;  // for the walk, and again for the checks after it
  size_t folders = 5;        // folders returned at most
};

struct FoundListFolder {
  std::string folder;       // as reached from its mounted folder, without a final slash
  std::string list_name;    // the list's name as it is spelled there
  int64_t modified_ns = 0;  // the list's modification time
};

// Whether a folder's list reads whole, as a Finish would read it.
using ListFolderCheck = std::function<bool(const std::string& folder)>;
// A monotonic clock in milliseconds.
using MillisecondClock = std::function<uint64_t()>;

// Searches the mounted folders breadth first, all of them level by level together, following no
// link to a folder below a mounted one, for folders that
// hold exactly one list: one regular file (or link to one) whose name is "desktop" in any case.
// A folder reached twice (mounted twice, or inside another mount) counts once. Of those, the
// newest lists first, the folders `reads_whole` passes, at most limits.folders. The clock is read
// before each folder is read and each list is checked: the walk stops when its budget is spent,
// and the checks, which read whole lists, get a budget of the same length after it.
std::vector<FoundListFolder> FindListFolders(const std::vector<std::string>& mounted_folders,
                                             const ListSearchLimits& limits,
                                             const ListFolderCheck& reads_whole,
                                             const MillisecondClock& now_ms);

// The same on the real monotonic clock.
std::vector<FoundListFolder> FindListFolders(const std::vector<std::string>& mounted_folders,
                                             const ListSearchLimits& limits,
                                             const ListFolderCheck& reads_whole);

// Whether a file name is the list's: "desktop" in any case.
bool IsListName(const char* name);

}  // namespace wizard
