#include "platform/files/files.h"

#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/any_case.h"
#include "platform/files/file_append.h"
#include "platform/files/file_lock.h"
#include "platform/files/file_table.h"
#include "platform/files/retry.h"
#include "platform/items/item_reader.h"
#include "platform/items/item_writer.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace platform {
namespace {

// Big enough that a long list costs few reads, small enough to stay the same for every list.
constexpr size_t kReadBufferSize = 64 * 1024;
// How much of what a reading got before its end is kept to be compared before an append: the
// last record's end, or all of an ordinary record.
constexpr size_t kSeenBytes = 4 * 1024;

// A failure inside the item reader, carried out of it before the run is ended, so that the
// reader is never torn down while one of its calls is still running.
struct FileFailure {
  int16_t number;
};

class FileByteSource final : public ByteSource {
 public:
  FileByteSource(FileSystem& fs, int fd) : fs_(fs), fd_(fd) {}

  size_t Fill(char* buffer, size_t capacity) override {
    KeepEndOfChunk();
    const ssize_t got = RetryOnInterrupt([&] { return fs_.Read(fd_, buffer, capacity); });
    if (got < 0) {
      throw FileFailure{ErrorForErrno(errno)};
    }
    chunk_ = buffer;
    chunk_size_ = static_cast<size_t>(got);
    delivered_ += chunk_size_;
    return chunk_size_;
  }
  [[noreturn]] void Fail(int16_t number) override { throw FileFailure{number}; }

  // Up to kSeenBytes of what was delivered before `end`, and the byte at `end` when it was
  // delivered; their first offset goes to `start`. The reader never writes into its buffer, so
  // the last chunk is still there.
  std::string Seen(uint64_t end, uint64_t& start) const {
    const uint64_t kept_start = delivered_ - chunk_size_ - kept_.size();
    start = std::max(kept_start, end > kSeenBytes ? end - kSeenBytes : 0);
    const uint64_t stop = std::min(delivered_, end + 1);
    std::string seen;
    for (uint64_t offset = start; offset < stop;) {
      const bool in_kept = offset < kept_start + kept_.size();
      const char* from = in_kept ? kept_.data() + (offset - kept_start)
                                 : chunk_ + (offset - kept_start - kept_.size());
      const uint64_t part_end = in_kept ? std::min(stop, kept_start + kept_.size()) : stop;
      seen.append(from, static_cast<size_t>(part_end - offset));
      offset = part_end;
    }
    return seen;
  }

 private:
  // Before the buffer is filled again: its last bytes join those kept.
  void KeepEndOfChunk() {
    if (chunk_size_ >= kSeenBytes) {
      kept_.assign(chunk_ + chunk_size_ - kSeenBytes, kSeenBytes);
    } else if (chunk_size_ > 0) {
      kept_.append(chunk_, chunk_size_);
      if (kept_.size() > kSeenBytes) {
        kept_.erase(0, kept_.size() - kSeenBytes);
      }
    }
    chunk_size_ = 0;
  }

  FileSystem& fs_;
  int fd_;
  const char* chunk_ = nullptr;  // the last chunk given, in the reader's buffer
  size_t chunk_size_ = 0;
  uint64_t delivered_ = 0;  // bytes given so far
  std::string kept_;        // the last bytes given before the last chunk
};

}  // namespace

struct OpenFileState {
  OpenFileState(FileSystem& file_system, int descriptor, int16_t file_mode)
      : fs(file_system), fd(descriptor), mode(file_mode) {}
  ~OpenFileState() {
    // A close error cannot lose anything here: appended bytes were flushed before it.
    fs.Close(fd);
  }
  OpenFileState(const OpenFileState&) = delete;
  OpenFileState& operator=(const OpenFileState&) = delete;

  FileSystem& fs;
  int fd;
  int16_t mode;
  std::string name;
  struct stat status {};  // as it was opened
  // Input.
  std::unique_ptr<FileByteSource> source;
  std::unique_ptr<ItemReader> reader;
  // Append.
  AppendPlace place;
  std::string pending;
};

FileTable::FileTable() = default;
FileTable::~FileTable() = default;

int16_t ErrorForErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case EMFILE:
    case ENFILE:
      return kFileNotFound;
    case EACCES:
    case EISDIR:
    case EPERM:
    case ENXIO:     // a socket, or a device that is not there
    case ENOTUNIQ:  // two files whose names differ only in case
      return kPathFileAccessError;
    case EROFS:
    case ETXTBSY:
      return kPermissionDenied;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDiskFull;
    default:
      return kDeviceIoError;
  }
}

int OpenDescriptor(FileSystem& fs, const std::string& name, int access, std::string* opened) {
  const NameLookup lookup = FindAnyCase(fs, name);
  if (!lookup.doubles.empty()) {
    errno = ENOTUNIQ;
    return -1;
  }
  if (opened != nullptr) {
    *opened = lookup.path;
  }
  return RetryOnInterrupt(
      [&] { return fs.Open(lookup.path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0); });
}

int16_t RegularFileError(FileSystem& fs, int fd, struct stat& status) {
  if (RetryOnInterrupt([&] { return fs.Fstat(fd, &status); }) != 0) {
    return ErrorForErrno(errno);
  }
  return S_ISREG(status.st_mode) ? 0 : kPathFileAccessError;
}

namespace {

// The wizard only uses file number 1 the right way round; anything else is a slip of its own.
bool ValidNumber(int16_t number) {
  return number >= 1 && number <= kMaxFileNumber;
}

OpenFileState& FileOpenAs(Machine& machine, int16_t number, int16_t mode) {
  OpenFileState* state = ValidNumber(number) ? machine.files.open[number].get() : nullptr;
  if (state == nullptr || state->mode != mode) {
    RunTimeError(machine, kIllegalFunctionCall);
  }
  return *state;
}

// Opens the file and takes its status; only a regular file is kept open.
std::unique_ptr<OpenFileState> OpenRegular(Machine& machine, const std::string& name, int fd,
                                           int16_t mode) {
  // `name` is the file's name as the folder spells it, which a later check of the name uses.
  if (fd < 0) {
    RunTimeError(machine, ErrorForErrno(errno));
  }
  auto state = std::make_unique<OpenFileState>(machine.fs, fd, mode);
  state->name = name;
  if (const int16_t error = RegularFileError(machine.fs, fd, state->status)) {
    state.reset();
    RunTimeError(machine, error);
  }
  return state;
}

std::unique_ptr<OpenFileState> OpenForInput(Machine& machine, const std::string& name) {
  std::string spelled;
  const int fd = OpenDescriptor(machine.fs, name, O_RDONLY, &spelled);
  auto state = OpenRegular(machine, spelled, fd, kInputMode);
  // A hint only: the kernel then reads ahead further. Its failure changes nothing.
  posix_fadvise(state->fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  state->source = std::make_unique<FileByteSource>(machine.fs, state->fd);
  state->reader = std::make_unique<ItemReader>(*state->source, kReadBufferSize);
  return state;
}

std::unique_ptr<OpenFileState> OpenForAppend(Machine& machine, const std::string& name) {
  // A size limit must end in "Disk full" with the file put back, not in a killed process.
  signal(SIGXFSZ, SIG_IGN);
  bool readable = true;
  std::string spelled;
  int fd = OpenDescriptor(machine.fs, name, O_RDWR, &spelled);
  if (fd < 0 && errno == EACCES) {
    readable = false;
    fd = OpenDescriptor(machine.fs, name, O_WRONLY, &spelled);
  }
  auto state = OpenRegular(machine, spelled, fd, kAppendMode);
  const StreamEnd& known = machine.files.last_input_end;
  if (const int error =
          FindAppendPlace(machine.fs, state->fd, state->status, readable, known, state->place)) {
    state.reset();
    RunTimeError(machine, ErrorForErrno(error));
  }
  if (state->place.new_line) {
    state->pending = "\r\n";
  }
  return state;
}

// Takes the file out of the table before it is written out, so that an error report, which
// abandons whatever is still in the table, never meets a half-closed file. With a `lock`, the
// append must build on the last reading under it (CloseFileIfUnchanged); false when it cannot.
bool Close(Machine& machine, std::unique_ptr<OpenFileState> state, const FileLock* lock,
           const ChainProof& chain = {}) {
  if (state->mode == kInputMode) {
    StreamEnd& end = machine.files.last_input_end;
    end = SnapshotOf(state->status, state->reader->Consumed());
    end.known = state->reader->Finished();
    if (end.known) {
      end.seen = state->source->Seen(end.offset, end.seen_start);
    }
    return true;
  }
  AppendGuard guard{state->name.c_str(), SnapshotOf(state->status, state->place.offset)};
  if (lock != nullptr) {
    if (!lock->Holds(state->status)) {
      return false;
    }
    // The file must be as it was when it was opened for that reading, not only as the append
    // found it: what another program wrote in between may hold a newer last record.
    guard.expected = machine.files.last_input_end;
  }
  const int error = CommitAppend(machine.fs, state->fd, state->place, guard, state->pending, chain);
  if (error == kFileChanged && lock != nullptr) {
    return false;
  }
  if (error != 0) {
    state.reset();
    // Another program that writes the list without a lock is a device that would not hold still.
    RunTimeError(machine, error == kFileChanged || error == kChangedDuringWrite
                              ? int16_t{kDeviceIoError}
                              : ErrorForErrno(error));
  }
  return true;
}

// How recent a change to a file that reads empty makes it one that another program may be
// saving, and the pause before it is read again.
constexpr int64_t kJustChangedNs = 1'000'000'000;
constexpr uint32_t kEmptyFilePauseMs = 10;

// Whether the file last changed (its content or its status) within kJustChangedNs of the clock,
// either way: a time ahead of the clock by less than that is a clock a little behind the file's.
bool ChangedJustNow(FileSystem& fs, const struct stat& status) {
  const auto nanoseconds = [](const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
  };
  const int64_t now = nanoseconds(fs.RealTime());
  for (const timespec& changed : {status.st_mtim, status.st_ctim}) {
    const int64_t age = now - nanoseconds(changed);
    if (age < kJustChangedNs && age > -kJustChangedNs) {
      return true;
    }
  }
  return false;
}

template <typename Read>
void ReadOrFail(Machine& machine, int16_t number, Read read) {
  OpenFileState& state = FileOpenAs(machine, number, kInputMode);
  int16_t failure = 0;
  try {
    read(*state.reader);
    return;
  } catch (const FileFailure& caught) {
    failure = caught.number;
  }
  machine.files.failed_item = state.reader->ItemStart();
  // Not the file opened, or not as it was opened: the failure may be another program's record,
  // half written.
  if (CheckGuard(machine.fs, state.fd,
                 AppendGuard{state.name.c_str(), SnapshotOf(state.status, 0)}) != 0) {
    throw InputChanged{};
  }
  // A program that saves the file in place cuts it to nothing first and writes it then: a file
  // that read empty and changed just now may be in between. It is given a moment and read again.
  if (failure == kInputPastEndOfFile && state.status.st_size == 0 &&
      ChangedJustNow(machine.fs, state.status)) {
    machine.fs.SleepMs(kEmptyFilePauseMs);
    throw InputChanged{};
  }
  RunTimeError(machine, failure);
}

}  // namespace

void OpenFile(Machine& machine, const std::string& name, int16_t number, int16_t mode) {
  if ((mode != kInputMode && mode != kAppendMode) || !ValidNumber(number) ||
      machine.files.open[number] != nullptr) {
    RunTimeError(machine, kIllegalFunctionCall);
  }
  machine.files.open[number] =
      mode == kInputMode ? OpenForInput(machine, name) : OpenForAppend(machine, name);
}

void CloseFile(Machine& machine, int16_t number) {
  if (ValidNumber(number) && machine.files.open[number] != nullptr) {
    Close(machine, std::move(machine.files.open[number]), nullptr);
  }
}

bool CloseFileIfUnchanged(Machine& machine, int16_t number, const FileLock& lock,
                          const ChainProof& chain) {
  FileOpenAs(machine, number, kAppendMode);
  return Close(machine, std::move(machine.files.open[number]), &lock, chain);
}

void CloseAllFiles(Machine& machine) {
  for (int16_t number = 1; number <= kMaxFileNumber; ++number) {
    CloseFile(machine, number);
  }
}

void AbandonAllFiles(Machine& machine) noexcept {
  for (std::unique_ptr<OpenFileState>& state : machine.files.open) {
    state.reset();
  }
}

int16_t AtEndOfFile(Machine& machine, int16_t number) {
  bool at_end = false;
  ReadOrFail(machine, number, [&](ItemReader& reader) { at_end = reader.AtEnd(); });
  return at_end ? -1 : 0;
}

void ReadIntegerItem(Machine& machine, int16_t number, int16_t& value) {
  ReadOrFail(machine, number, [&](ItemReader& reader) { reader.ReadInteger(value); });
}

void ReadStringItem(Machine& machine, int16_t number, std::string& value) {
  ReadOrFail(machine, number, [&](ItemReader& reader) { reader.ReadString(value); });
}

uint64_t SkipPlainRecords(Machine& machine, int16_t number, RecordShape shape,
                          std::string_view* passed_bytes) {
  uint64_t passed = 0;
  ReadOrFail(machine, number,
             [&](ItemReader& reader) { passed = reader.SkipPlainRecords(shape, passed_bytes); });
  return passed;
}

void TrackInputLines(Machine& machine, int16_t number) {
  FileOpenAs(machine, number, kInputMode).reader->TrackLines();
}

ItemReader::Place InputItemPlace(Machine& machine, int16_t number) {
  return FileOpenAs(machine, number, kInputMode).reader->ItemStart();
}

ItemReader::Place InputNextPlace(Machine& machine, int16_t number, int& last_byte) {
  ItemReader& reader = *FileOpenAs(machine, number, kInputMode).reader;
  last_byte = reader.LastConsumedByte();
  return reader.NextPlace();
}

void KeepRecordsHolding(Machine& machine, int16_t number, std::string_view bytes) {
  FileOpenAs(machine, number, kInputMode).reader->KeepRecordsHolding(bytes);
}

void WriteIntegerItem(Machine& machine, int16_t number, int16_t value, bool last) {
  AppendIntegerItem(FileOpenAs(machine, number, kAppendMode).pending, value, last);
}

void WriteStringItem(Machine& machine, int16_t number, const std::string& text, bool last) {
  AppendStringItem(FileOpenAs(machine, number, kAppendMode).pending, text, last);
}

}  // namespace platform
