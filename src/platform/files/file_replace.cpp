#include "platform/files/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/files/any_case.h"
#include "platform/files/files.h"
#include "platform/files/retry.h"
#include "platform/files/whole_writes.h"

namespace platform {
namespace {

constexpr size_t kCopyChunk = 1 << 20;
// The copy is flushed before the rename. Each piece of this size is sent on its way to the disk
// as soon as it is copied, so that the disk writes while the rest is copied and the flush at the
// end waits for the last piece only.
constexpr uint64_t kWritebackPiece = 4 << 20;

// A descriptor closed when it goes.
class Descriptor {
 public:
  Descriptor(FileSystem& fs, int fd) : fs_(fs), fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      fs_.Close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  FileSystem& fs_;
  int fd_;
};

// Where the copy stands: its length, and how much of it was sent on its way to the disk.
struct CopyProgress {
  uint64_t length = 0;
  uint64_t sent = 0;
};

// Sends the copy's bytes not sent yet on their way to the disk, once there is a piece of them.
// A file system that cannot is flushed whole at the end all the same.
void SendOnToTheDisk(FileSystem& fs, int copy, CopyProgress& progress) {
  if (progress.length - progress.sent >= kWritebackPiece) {
    fs.StartWriteback(copy, static_cast<off_t>(progress.sent),
                      static_cast<off_t>(progress.length - progress.sent));
    progress.sent = progress.length;
  }
}

// Copies the bytes of `from` in [begin, end) to the end of `to`, inside the kernel where the
// file system can (`in_kernel` goes false for good where it cannot), else through `buffer`; a
// piece at a time, each sent on its way to the disk.
int CopyRange(FileSystem& fs, int from, int to, uint64_t begin, uint64_t end, char* buffer,
              bool& in_kernel, CopyProgress& progress) {
  while (begin < end && in_kernel) {
    auto offset = static_cast<off_t>(begin);
    const auto piece = static_cast<size_t>(std::min<uint64_t>(kWritebackPiece, end - begin));
    const ssize_t copied =
        RetryOnInterrupt([&] { return fs.CopyFileRange(from, &offset, to, nullptr, piece); });
    if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                       errno == EOPNOTSUPP || errno == EBADF)) {
      in_kernel = false;  // nothing was copied: the loop below does it
    } else if (copied < 0) {
      return errno;
    } else if (copied == 0) {
      return EIO;  // shorter than it was when it was read: the guard would fail all the same
    } else {
      begin += static_cast<uint64_t>(copied);
      progress.length += static_cast<uint64_t>(copied);
      SendOnToTheDisk(fs, to, progress);
    }
  }
  while (begin < end) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kCopyChunk, end - begin));
    const ssize_t got =
        RetryOnInterrupt([&] { return fs.Pread(from, buffer, want, static_cast<off_t>(begin)); });
    if (got < 0) {
      return errno;
    }
    if (got == 0) {
      return EIO;
    }
    if (const int error = WriteAll(fs, to, std::string_view(buffer, static_cast<size_t>(got)))) {
      return error;
    }
    begin += static_cast<uint64_t>(got);
    progress.length += static_cast<uint64_t>(got);
    SendOnToTheDisk(fs, to, progress);
  }
  return 0;
}

// Writes the copy into `copy`: owner, mode, the kept bytes, flushed.
int FillCopy(FileSystem& fs, int source, int copy, const struct stat& status,
             const std::vector<ByteRange>& cuts) {
  struct stat made {};
  if (RetryOnInterrupt([&] { return fs.Fstat(copy, &made); }) != 0) {
    return errno;
  }
  if ((made.st_uid != status.st_uid || made.st_gid != status.st_gid) &&
      fs.Fchown(copy, status.st_uid, status.st_gid) != 0) {
    return errno == EPERM ? kOwnerNotKept : errno;
  }
  if (fs.Fchmod(copy, status.st_mode & 07777) != 0) {
    return errno;
  }
  const std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
  bool in_kernel = true;
  CopyProgress progress;
  uint64_t kept_from = 0;
  const auto size = static_cast<uint64_t>(status.st_size);
  for (const ByteRange& cut : cuts) {
    if (const int error =
            CopyRange(fs, source, copy, kept_from, cut.begin, buffer.get(), in_kernel, progress)) {
      return error;
    }
    kept_from = cut.end;
  }
  if (const int error =
          CopyRange(fs, source, copy, kept_from, size, buffer.get(), in_kernel, progress)) {
    return error;
  }
  return RetryOnInterrupt([&] { return fs.Fsync(copy); }) == 0 ? 0 : errno;
}

}  // namespace

std::string ReplacementName(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, name_start) + "." + path.substr(name_start) + ".removing";
}

int ReplaceWithout(FileSystem& fs, const std::string& name, const std::vector<ByteRange>& cuts,
                   const AppendGuard& guard) {
  // The file that the name, in any case, leads to now; the guard tells whether it is still the
  // one read. The copy takes the name the folder gives the list.
  const NameLookup lookup = FindAnyCase(fs, name);
  if (!lookup.doubles.empty()) {
    return ENOTUNIQ;
  }
  // The guard's name is found the same way, so that it leads to the file under its own spelling.
  AppendGuard found_guard = guard;
  std::string guard_path;
  if (guard.path != nullptr) {
    guard_path = FindAnyCase(fs, guard.path).path;
    found_guard.path = guard_path.c_str();
  }
  char resolved[PATH_MAX];
  if (::realpath(lookup.path.c_str(), resolved) == nullptr) {
    return errno;
  }
  const std::string target = resolved;
  // Open for writing as a Finish opens it: a list that may not be written is not changed.
  const Descriptor source(fs, OpenDescriptor(fs, target, O_RDWR));
  if (source.Get() < 0) {
    return errno;
  }
  struct stat status {};
  if (RetryOnInterrupt([&] { return fs.Fstat(source.Get(), &status); }) != 0) {
    return errno;
  }
  if (status.st_dev != guard.expected.device || status.st_ino != guard.expected.inode) {
    return kFileChanged;
  }

  const std::string copy_name = ReplacementName(target);
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int copy_fd = fs.Open(copy_name.c_str(), flags, 0600);
  if (copy_fd < 0 && errno == EEXIST && fs.Unlink(copy_name.c_str()) == 0) {
    copy_fd = fs.Open(copy_name.c_str(), flags, 0600);  // a killed run's copy, gone now
  }
  if (copy_fd < 0) {
    return errno;
  }
  int error = 0;
  {
    const Descriptor copy(fs, copy_fd);
    error = FillCopy(fs, source.Get(), copy.Get(), status, cuts);
    if (error == 0) {
      error = CheckGuard(fs, source.Get(), found_guard);
    }
  }
  if (error == 0 && fs.Rename(copy_name.c_str(), target.c_str()) != 0) {
    error = errno;
  }
  if (error != 0) {
    fs.Unlink(copy_name.c_str());
    return error;
  }
  SyncFolderOf(fs, target);
  return 0;
}

}  // namespace platform
