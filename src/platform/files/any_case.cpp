#include "platform/files/any_case.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/files/retry.h"

namespace platform {
namespace {

bool SameWithoutCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string FolderPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

NameLookup FindAnyCase(FileSystem& fs, const std::string& path) {
  NameLookup lookup;
  lookup.path = path;
  const std::string folder = FolderPart(path);
  const std::string name = NamePart(path);
  std::vector<std::string> entries;
  if (fs.ReadDirectory(folder.empty() ? "." : folder.c_str(), entries) != 0) {
    return lookup;
  }
  std::vector<std::string> matches;
  for (std::string& entry : entries) {
    if (SameWithoutCase(entry, name)) {
      matches.push_back(std::move(entry));
    }
  }
  // The exact name alone is opened as it always was, without a look at what it is: its opening
  // tells that.
  if (matches.size() == 1 && matches.front() == name) {
    lookup.present = true;
    return lookup;
  }
  std::vector<std::string> regular;
  bool exact_is_odd = false;
  for (const std::string& entry : matches) {
    const std::string entry_path = folder + entry;
    struct stat status {};
    const bool exists = RetryOnInterrupt([&] { return fs.Stat(entry_path.c_str(), &status); }) == 0;
    if (exists && S_ISREG(status.st_mode)) {
      regular.push_back(entry_path);
    } else if (entry == name) {
      // Opened as it always was, so that it fails as it always did.
      exact_is_odd = true;
    }
  }
  lookup.present = exact_is_odd || !regular.empty();
  if (exact_is_odd) {
    return lookup;
  }
  if (regular.size() == 1) {
    lookup.path = regular.front();
  } else if (regular.size() > 1) {
    std::sort(regular.begin(), regular.end());
    lookup.doubles = std::move(regular);
  }
  return lookup;
}

}  // namespace platform
