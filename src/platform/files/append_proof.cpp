#include "platform/files/append_proof.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>

#include "platform/files/retry.h"

namespace platform {
namespace {

// The proof reads the record built on and the new one, not the list: a few chunks at most.
constexpr size_t kProofBufferSize = 16 * 1024;

// A read that failed, or bytes that are not whole records: the proof does not hold.
struct NotProven {};

// Whether a record at this place must start with a line end: the byte before it ends no line,
// and is no comma (which already ends the item before it).
bool NeedsLineEnd(uint64_t offset, char before) {
  return offset > 0 && before != '\r' && before != '\n' && before != ',';
}

}  // namespace

AppendProofs::AppendProofs(const AppendPlace& place, const AppendGuard& guard,
                           const ChainProof& chain)
    : place_(place), guard_(guard), chain_(chain), reader_(range_, kProofBufferSize) {
  const StreamEnd& seen = guard.expected;
  if (seen.seen_start < place.offset) {
    before_.resize(std::min<uint64_t>(seen.seen.size(), place.offset - seen.seen_start));
  }
  if (before_.empty()) {
    before_.resize(1);
  }
  if (chain.wanted) {
    text_.reserve(ItemReader::kMaxTextLength + 1);
  }
}

int AppendProofs::BeforeTheCommit(FileSystem& fs, int fd, uint64_t start) {
  if (!place_.readable) {
    return 0;  // nothing can be read back from a file open for writing only
  }
  const StreamEnd& seen = guard_.expected;
  if (seen.seen_start < place_.offset && !seen.seen.empty()) {
    const std::string_view wanted(seen.seen.data(), before_.size());
    uint64_t got = 0;
    while (got < wanted.size()) {
      const ssize_t part = RetryOnInterrupt([&] {
        return fs.Pread(fd, before_.data() + got, wanted.size() - got,
                        static_cast<off_t>(seen.seen_start + got));
      });
      if (part < 0) {
        return errno;
      }
      if (part == 0) {
        return kChangedDuringWrite;  // cut shorter than the place
      }
      got += static_cast<uint64_t>(part);
    }
    if (std::string_view(before_.data(), wanted.size()) != wanted) {
      return kChangedDuringWrite;
    }
  }
  char before = 0;
  if (start > 0) {
    const ssize_t got =
        RetryOnInterrupt([&] { return fs.Pread(fd, &before, 1, static_cast<off_t>(start - 1)); });
    if (got < 0) {
      return errno;
    }
    if (got == 0) {
      return kChangedDuringWrite;
    }
  }
  return NeedsLineEnd(start, before) == place_.new_line ? 0 : kChangedDuringWrite;
}

int AppendProofs::AfterTheCommit(FileSystem& fs, int fd, uint64_t end) {
  const ChainProof& chain = chain_;
  if (!chain.wanted || !place_.readable || chain.shape.empty()) {
    return 0;
  }
  range_.Start(fs, fd, chain.from, end);
  try {
    int16_t integer = 0;
    do {
      for (const ItemKind kind : chain.shape) {
        if (kind == ItemKind::kInteger) {
          reader_.ReadInteger(integer);
        } else {
          reader_.ReadString(text_);
        }
      }
    } while (!reader_.AtEnd());
  } catch (const NotProven&) {
    return kChangedDuringWrite;
  } catch (const std::bad_alloc&) {
    return kChangedDuringWrite;
  }
  // An end mark before `end` ends the reading early: the new bytes would then not read.
  return reader_.Consumed() == end - chain.from ? 0 : kChangedDuringWrite;
}

void AppendProofs::Range::Start(FileSystem& fs, int fd, uint64_t from, uint64_t end) {
  fs_ = &fs;
  fd_ = fd;
  offset_ = from;
  end_ = std::max(from, end);
}

size_t AppendProofs::Range::Fill(char* buffer, size_t capacity) {
  const size_t want = static_cast<size_t>(std::min<uint64_t>(capacity, end_ - offset_));
  if (want == 0) {
    return 0;
  }
  const ssize_t got =
      RetryOnInterrupt([&] { return fs_->Pread(fd_, buffer, want, static_cast<off_t>(offset_)); });
  if (got <= 0) {
    throw NotProven{};  // unreadable, or cut shorter than the new bytes' end
  }
  offset_ += static_cast<uint64_t>(got);
  return static_cast<size_t>(got);
}

void AppendProofs::Range::Fail(int16_t) {
  throw NotProven{};
}

}  // namespace platform
