#include "platform/files/file_append.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/files/retry.h"

namespace platform {
namespace {

constexpr size_t kScanChunk = 64 * 1024;
constexpr char kEndMark = 26;

// Reads exactly `count` bytes at `offset`. Returns 0 or an errno.
int ReadAt(FileSystem& fs, int fd, char* buffer, size_t count, uint64_t offset) {
  while (count > 0) {
    const ssize_t got =
        RetryOnInterrupt([&] { return fs.Pread(fd, buffer, count, static_cast<off_t>(offset)); });
    if (got < 0) {
      return errno;
    }
    if (got == 0) {
      return EIO;  // shorter than its length said: someone cut it under us
    }
    buffer += got;
    count -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return 0;
}

// Writes all `count` bytes at `offset`, going on after a short write. Returns 0 or an errno.
int WriteAt(FileSystem& fs, int fd, const char* bytes, size_t count, uint64_t offset) {
  while (count > 0) {
    const ssize_t put =
        RetryOnInterrupt([&] { return fs.Pwrite(fd, bytes, count, static_cast<off_t>(offset)); });
    if (put < 0) {
      return errno;
    }
    if (put == 0) {
      return ENOSPC;  // fewer bytes written than asked, and no reason given
    }
    bytes += put;
    count -= static_cast<size_t>(put);
    offset += static_cast<uint64_t>(put);
  }
  return 0;
}

// Puts the descriptor in append mode for its lifetime, when asked and where the system allows:
// each write then lands at the file's end as it is at that moment, whatever offset it names.
class AppendMode {
 public:
  AppendMode(int fd, bool wanted) : fd_(fd), flags_(wanted ? fcntl(fd, F_GETFL) : -1) {
    on_ = flags_ >= 0 && (flags_ & O_APPEND) == 0 && fcntl(fd, F_SETFL, flags_ | O_APPEND) == 0;
  }
  ~AppendMode() { Leave(); }
  AppendMode(const AppendMode&) = delete;
  AppendMode& operator=(const AppendMode&) = delete;
  void Leave() {
    if (on_) {
      fcntl(fd_, F_SETFL, flags_);
      on_ = false;
    }
  }

 private:
  int fd_;
  int flags_;  // the descriptor's status flags before, or -1
  bool on_ = false;
};

int Flush(FileSystem& fs, int fd) {
  return RetryOnInterrupt([&] { return fs.Fsync(fd); }) == 0 ? 0 : errno;
}

int Cut(FileSystem& fs, int fd, uint64_t length) {
  return RetryOnInterrupt([&] { return fs.Ftruncate(fd, static_cast<off_t>(length)); }) == 0
             ? 0
             : errno;
}

// No signal may stop the program between writing the new bytes and putting the old ones back or
// cutting the file: every one that can be held is delivered when this goes. (A kill cannot be
// held; the order of the writes is what keeps the file whole then.)
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigfillset(&held);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_{};
};

}  // namespace

int CheckGuard(FileSystem& fs, int fd, const AppendGuard& guard) {
  struct stat named {};
  if (guard.path != nullptr && RetryOnInterrupt([&] { return fs.Stat(guard.path, &named); }) != 0) {
    return kFileChanged;  // gone from under its name
  }
  struct stat now {};
  if (RetryOnInterrupt([&] { return fs.Fstat(fd, &now); }) != 0) {
    return errno;
  }
  if (guard.path != nullptr && (named.st_dev != now.st_dev || named.st_ino != now.st_ino)) {
    return kFileChanged;
  }
  return SameFile(guard.expected, now) ? 0 : kFileChanged;
}

bool SameFile(const StreamEnd& known, const struct stat& status) {
  const auto same_time = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return known.known && known.device == status.st_dev && known.inode == status.st_ino &&
         known.size == status.st_size && same_time(known.modified, status.st_mtim) &&
         same_time(known.changed, status.st_ctim);
}

StreamEnd SnapshotOf(const struct stat& status, uint64_t offset) {
  return {true,           status.st_dev,  status.st_ino, status.st_size,
          status.st_mtim, status.st_ctim, offset};
}

int FindAppendPlace(FileSystem& fs, int fd, const struct stat& status, bool readable,
                    const StreamEnd& known, AppendPlace& place) {
  place = AppendPlace{};
  place.old_size = static_cast<uint64_t>(std::max<off_t>(status.st_size, 0));
  place.offset = place.old_size;
  if (!readable) {
    return 0;
  }
  const bool searched = SameFile(known, status) && known.offset <= place.old_size;
  if (searched) {
    place.offset = known.offset;
  }
  std::unique_ptr<char[]> chunk(searched ? nullptr : new char[kScanChunk]);
  uint64_t offset = 0;
  while (!searched && offset < place.old_size) {
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(kScanChunk, place.old_size - offset));
    const ssize_t got = RetryOnInterrupt(
        [&] { return fs.Pread(fd, chunk.get(), want, static_cast<off_t>(offset)); });
    if (got < 0) {
      return errno;
    }
    if (got == 0) {
      place.old_size = place.offset = offset;  // cut shorter since its length was taken
      break;
    }
    const auto* mark =
        static_cast<const char*>(std::memchr(chunk.get(), kEndMark, static_cast<size_t>(got)));
    if (mark != nullptr) {
      place.offset = offset + static_cast<uint64_t>(mark - chunk.get());
      break;
    }
    offset += static_cast<uint64_t>(got);
  }
  if (place.offset > 0) {
    char before = 0;
    if (const int error = ReadAt(fs, fd, &before, 1, place.offset - 1)) {
      return error;
    }
    // After a comma the record goes on directly: the comma already ends the item before it, and
    // a line end there would read as one more, empty item.
    place.new_line = before != '\r' && before != '\n' && before != ',';
  }
  return 0;
}

int CommitAppend(FileSystem& fs, int fd, const AppendPlace& place, const AppendGuard& guard,
                 std::string_view bytes) {
  if (bytes.empty()) {
    return 0;
  }
  const uint64_t end = place.offset + bytes.size();
  const bool cut = end < place.old_size;
  // The end mark lies inside the old length, so it never makes the file longer.
  std::string marked;
  std::string_view written = bytes;
  if (cut) {
    marked.reserve(bytes.size() + 1);
    marked.assign(bytes);
    marked.push_back(kEndMark);
    written = marked;
  }
  const size_t overwritten =
      place.offset < place.old_size
          ? static_cast<size_t>(std::min<uint64_t>(written.size(), place.old_size - place.offset))
          : 0;
  // Only the bytes that the write covers are kept, never more than it writes.
  std::string saved(overwritten, '\0');
  if (const int error = ReadAt(fs, fd, saved.data(), saved.size(), place.offset)) {
    return error;
  }

  const HeldSignals held;
  if (const int error = CheckGuard(fs, fd, guard)) {
    return error;
  }
  // A record that goes at the end is appended by the kernel: a program that appends without
  // the lock between the check above and this write then keeps its record, which lies before
  // this one, instead of having it written over.
  AppendMode append_mode(fd, overwritten == 0 && place.offset == place.old_size);
  int error = WriteAt(fs, fd, written.data(), written.size(), place.offset);
  append_mode.Leave();
  if (error == 0) {
    error = Flush(fs, fd);
  }
  if (error == 0 && cut) {
    error = Cut(fs, fd, end);
  }
  if (error != 0) {
    // Best effort: the first error is the one reported, whatever happens here.
    WriteAt(fs, fd, saved.data(), saved.size(), place.offset);
    Cut(fs, fd, place.old_size);
    Flush(fs, fd);
    return error;
  }
  // The old bytes past the new ones are gone now and cannot be put back; the file as it stands
  // is the new one, and a failing flush here is only reported.
  return cut ? Flush(fs, fd) : 0;
}

}  // namespace platform
