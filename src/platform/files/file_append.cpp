#include "platform/files/file_append.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/files/append_proof.h"
#include "platform/files/retry.h"
#include "platform/files/signals_after_commit.h"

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

// Writes `bytes` from `done` on at `start` + `done`, going on after a short write; `done` counts
// the bytes that reached the file. Returns 0 or an errno.
int WriteFrom(FileSystem& fs, int fd, std::string_view bytes, uint64_t start, size_t& done) {
  while (done < bytes.size()) {
    const ssize_t put = RetryOnInterrupt([&] {
      return fs.Pwrite(fd, bytes.data() + done, bytes.size() - done,
                       static_cast<off_t>(start + done));
    });
    if (put < 0) {
      return errno;
    }
    if (put == 0) {
      return ENOSPC;  // fewer bytes written than asked, and no reason given
    }
    done += static_cast<size_t>(put);
  }
  return 0;
}

int WriteAt(FileSystem& fs, int fd, std::string_view bytes, uint64_t offset) {
  size_t done = 0;
  return WriteFrom(fs, fd, bytes, offset, done);
}

// Whether the file holds `bytes` at `offset`: 0, kChangedDuringWrite, or the errno of the read.
// `scratch` is at least as long as `bytes`: nothing is allocated here, so that memory running out
// cannot end a commit half-way.
int HoldsAt(FileSystem& fs, int fd, std::string_view bytes, uint64_t offset, std::string& scratch) {
  const int error = ReadAt(fs, fd, scratch.data(), bytes.size(), offset);
  if (error == EIO || (error == 0 && std::string_view(scratch.data(), bytes.size()) != bytes)) {
    return kChangedDuringWrite;
  }
  return error;
}

// Puts the descriptor in append mode for its lifetime, when asked and where the system allows:
// each write then lands at the file's end as it is at that moment, whatever offset it names.
class AppendMode {
 public:
  AppendMode(int fd, bool wanted) : fd_(fd), flags_(wanted ? fcntl(fd, F_GETFL) : -1) {
    on_ = flags_ >= 0 && (flags_ & O_APPEND) == 0 && fcntl(fd, F_SETFL, flags_ | O_APPEND) == 0;
  }
  bool On() const { return on_; }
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

// No signal may stop the program between the check before the write and the end of the commit
// or of its taking back: every one that can be held is delivered when this goes, unless taken
// away before. (A kill cannot be held; the order of the writes is what keeps the file whole then.)
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigfillset(&held);
    pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~HeldSignals() {
    if (!kept_) {
      pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
  }
  HeldSignals(const HeldSignals&) = delete;

  // The bytes are in: the held signals stay held until the process ends, when its program asked
  // for that, else those that would end it are taken away.
  void AfterTheCommit() {
    if (SignalsStayHeldAfterACommit()) {
      kept_ = true;
      NoteACommitWithSignalsHeld();
    } else {
      ForgetEndingOnes();
    }
  }

  // Takes away each held signal that would end the process by its default action. Those that a
  // handler catches, those that are ignored and those that stop the process are still delivered.
  void ForgetEndingOnes() {
    sigset_t pending;
    if (sigpending(&pending) != 0) {
      return;
    }
    for (int number = 1; number < NSIG; ++number) {
      struct sigaction action {};
      if (sigismember(&pending, number) != 1 || !EndsByDefault(number) ||
          sigaction(number, nullptr, &action) != 0 || (action.sa_flags & SA_SIGINFO) != 0 ||
          action.sa_handler != SIG_DFL) {
        continue;
      }
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, number);
      const timespec no_wait{};
      RetryOnInterrupt([&] { return sigtimedwait(&one, nullptr, &no_wait); });
    }
  }
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_{};
  bool kept_ = false;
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
  // A rewrite in place of the same length may keep the times where they have a coarse
  // resolution; the bytes that the new ones build on tell it. The length is looked at last.
  const std::string& seen = guard.expected.seen;
  if (!seen.empty()) {
    std::string scratch(seen.size(), '\0');
    if (const int error = HoldsAt(fs, fd, seen, guard.expected.seen_start, scratch)) {
      return error == kChangedDuringWrite ? kFileChanged : error;
    }
    if (RetryOnInterrupt([&] { return fs.Fstat(fd, &now); }) != 0) {
      return errno;
    }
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
  StreamEnd end;
  end.known = true;
  end.device = status.st_dev;
  end.inode = status.st_ino;
  end.size = status.st_size;
  end.modified = status.st_mtim;
  end.changed = status.st_ctim;
  end.offset = offset;
  return end;
}

int FindAppendPlace(FileSystem& fs, int fd, const struct stat& status, bool readable,
                    const StreamEnd& known, AppendPlace& place) {
  place = AppendPlace{};
  place.readable = readable;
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

namespace {

// Where the staged bytes went: their first byte's offset and how many reached the file.
struct Staged {
  uint64_t start = 0;
  size_t done = 0;
};

// Writes the staged bytes at the place. At the file's end the kernel appends them (append mode):
// a program that appends without the lock between the check and this write keeps its bytes,
// which then lie before these. The rest of a short write goes right after its first part, so
// that the staged bytes lie together whatever lands after them.
int WriteStaged(FileSystem& fs, int fd, const AppendPlace& place, std::string_view staged,
                Staged& where) {
  where = Staged{place.offset, 0};
  AppendMode append_mode(fd, place.offset == place.old_size);
  if (append_mode.On()) {
    const ssize_t put =
        RetryOnInterrupt([&] { return fs.Write(fd, staged.data(), staged.size()); });
    if (put <= 0) {
      return put < 0 ? errno : ENOSPC;
    }
    const off_t end = fs.Lseek(fd, 0, SEEK_CUR);
    if (end < put) {
      // Where they went is not known: they stay, unread behind their end mark.
      return end < 0 ? errno : EIO;
    }
    where = Staged{static_cast<uint64_t>(end - put), static_cast<size_t>(put)};
    append_mode.Leave();
  }
  return WriteFrom(fs, fd, staged, where.start, where.done);
}

// After a failure: takes back the staged bytes (whose first byte may be the real one by now) only
// while the file still holds them and still ends where they left it. Then the bytes they covered
// are put back and the length they added is cut. When others wrote after them, another
// program's bytes are never cut: at the file's end ours turn into blanks, so that what was
// appended after them reads; at an old end mark they are hidden again behind their own mark, as
// everything appended behind that mark was never part of the file. Best effort: the first error
// is the one reported, whatever happens here.
void TakeBack(FileSystem& fs, int fd, const AppendPlace& place, std::string_view staged, char first,
              const Staged& where, std::string_view covered, std::string& now) {
  // How many of the staged bytes are there: a write that failed may have put some in all the
  // same, and none of those that did go in may have been written over since. A file that cannot
  // be read is taken to hold what was written.
  size_t got = 0;
  while (got < now.size()) {
    const ssize_t part = RetryOnInterrupt([&] {
      return fs.Pread(fd, now.data() + got, now.size() - got,
                      static_cast<off_t>(where.start + got));
    });
    if (part <= 0) {
      break;
    }
    got += static_cast<size_t>(part);
  }
  size_t there = got > 0 && (now[0] == kEndMark || now[0] == first) ? 1 : 0;
  while (there > 0 && there < got && now[there] == staged[there]) {
    ++there;
  }
  if (!place.readable) {
    there = where.done;
    now[0] = first;
  }
  if (there == 0 || there < where.done) {
    return;
  }
  struct stat status {};
  if (RetryOnInterrupt([&] { return fs.Fstat(fd, &status); }) != 0) {
    return;
  }
  // At the file's end the kernel put them where the file then ended, which a rewrite in place
  // may have moved; at an end mark they went over the old bytes.
  const bool at_end = place.offset == place.old_size;
  const uint64_t kept_length = at_end ? where.start : std::max(place.old_size, where.start);
  const uint64_t left_end = std::max(kept_length, where.start + there);
  if (static_cast<uint64_t>(status.st_size) == left_end) {
    WriteAt(fs, fd, covered.substr(0, std::min(covered.size(), there)), where.start);
    if (left_end > kept_length) {
      RetryOnInterrupt([&] { return fs.Ftruncate(fd, static_cast<off_t>(kept_length)); });
    }
  } else if (at_end && static_cast<uint64_t>(status.st_size) > left_end) {
    // Another program appended after them (`>>`, say): an end mark would hide its record, and the
    // next append would go over it. Ours become blanks, which the reader passes over before the
    // next item; a line end that had to go first stays, so that the record before still ends.
    const size_t kept_line_end = place.new_line ? 2 : 0;
    for (size_t i = 0; i < where.done; ++i) {
      now[i] = i < kept_line_end ? "\r\n"[i] : ' ';
    }
    WriteAt(fs, fd, std::string_view(now.data(), where.done), where.start);
  } else if (now[0] != kEndMark) {
    WriteAt(fs, fd, std::string_view(&kEndMark, 1), where.start);
  }
  Flush(fs, fd);
}

}  // namespace

int CommitAppend(FileSystem& fs, int fd, const AppendPlace& place, const AppendGuard& guard,
                 std::string_view bytes, const ChainProof& chain) {
  if (bytes.empty()) {
    return 0;
  }
  // The place is an end mark when it lies inside the file: one goes after the new bytes too.
  const bool marked = place.offset < place.old_size;
  std::string staged;
  staged.reserve(bytes.size() + 1);
  staged.assign(bytes);
  if (marked) {
    staged.push_back(kEndMark);
  }
  const char first = staged[0];
  staged[0] = kEndMark;
  // The old bytes that the staged ones cover, all behind the old end mark; put back on a failure.
  const size_t covered_size =
      marked ? static_cast<size_t>(std::min<uint64_t>(staged.size(), place.old_size - place.offset))
             : 0;
  std::string covered(covered_size, '\0');
  if (const int error = ReadAt(fs, fd, covered.data(), covered.size(), place.offset)) {
    return error;
  }
  // Whether the bytes are where they were written; a file that cannot be read is not looked at.
  std::string scratch(staged.size(), '\0');
  const auto holds = [&](std::string_view wanted, uint64_t offset) {
    return place.readable ? HoldsAt(fs, fd, wanted, offset, scratch) : 0;
  };

  AppendProofs proofs(place, guard, chain);

  HeldSignals held;
  if (RefuseACommitForTheEndingSignal()) {
    return ECANCELED;  // the run was asked to end before a byte went in: the signal wins
  }
  if (const int error = CheckGuard(fs, fd, guard)) {
    return error;
  }
  Staged where;
  int error = WriteStaged(fs, fd, place, staged, where);
  if (error == 0) {
    error = Flush(fs, fd);
  }
  if (error == 0) {
    // A rewrite in place may have changed the bytes the place was decided on (whether a line end
    // goes first, the record built on) since the last look: the staged bytes are still hidden.
    error = proofs.BeforeTheCommit(fs, fd, where.start);
  }
  if (error == 0 || error == kChangedDuringWrite) {
    // Another program that wrote the file in the meantime must not get a byte of ours in its
    // bytes: this is the last look before the commit byte, and nothing but that byte follows it.
    const int moved = holds(staged, where.start);
    if (moved == kChangedDuringWrite) {
      return moved;
    }
    error = error != 0 ? error : moved;
  }
  if (error == 0) {
    error = WriteAt(fs, fd, std::string_view(&first, 1), where.start);
  }
  if (error == 0) {
    error = Flush(fs, fd);
  }
  if (error == 0) {
    staged[0] = first;
    error = holds(staged, where.start);
    if (error == kChangedDuringWrite) {
      return error;  // they are no longer there to take back
    }
  }
  if (error == 0) {
    // A change after that proof, or bytes that another program appended before these and that
    // end no record (a blank line, a record cut short): the record is shown, but it does not read
    // after the one it builds on. It is taken back as a failed write is.
    error = proofs.AfterTheCommit(fs, fd, where.start + staged.size() - (marked ? 1 : 0));
  }
  if (error != 0) {
    TakeBack(fs, fd, place, staged, first, where, covered, scratch);
    return error;
  }
  held.AfterTheCommit();
  return 0;
}

}  // namespace platform
