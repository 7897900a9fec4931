#include "platform/headless/script_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/files/retry.h"

namespace platform::headless {
namespace {

constexpr size_t kReadBytes = 64 * 1024;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool ReadScriptFile(const std::string& path, PackedSteps& steps, ScriptError& error) {
  steps = PackedSteps();
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    error = {0, std::strerror(errno)};
    return false;
  }
  return ReadScript(file.Get(), steps, error);
}

bool ReadScript(int descriptor, PackedSteps& steps, ScriptError& error) {
  steps = PackedSteps();
  const auto buffer = std::make_unique_for_overwrite<char[]>(kReadBytes);
  // The start of a line that goes on past the bytes read so far.
  std::string pending;
  int64_t number = 0;
  auto parse = [&](std::string_view line) {
    ++number;
    std::string reason;
    if (!ParseScriptLine(line, steps, reason)) {
      error = {number, reason};
      return false;
    }
    return true;
  };
  auto too_long = [&] {
    error = {number + 1, "the line is longer than " + std::to_string(kMaxScriptLineBytes) +
                             " bytes, the most a script line may have"};
    return false;
  };
  for (;;) {
    const ssize_t count =
        RetryOnInterrupt([&] { return ::read(descriptor, buffer.get(), kReadBytes); });
    if (count < 0) {
      error = {0, std::strerror(errno)};
      return false;
    }
    if (count == 0) {
      break;
    }
    std::string_view bytes(buffer.get(), static_cast<size_t>(count));
    for (size_t newline = bytes.find('\n'); newline != std::string_view::npos;
         newline = bytes.find('\n')) {
      const std::string_view piece = bytes.substr(0, newline);
      bytes.remove_prefix(newline + 1);
      if (pending.empty()) {
        // The whole line lies in the bytes read: parsed where it is.
        if (piece.size() > kMaxScriptLineBytes) {
          return too_long();
        }
        if (!parse(piece)) {
          return false;
        }
        continue;
      }
      if (pending.size() + piece.size() > kMaxScriptLineBytes) {
        return too_long();
      }
      pending += piece;
      if (!parse(pending)) {
        return false;
      }
      pending.clear();
    }
    if (pending.size() + bytes.size() > kMaxScriptLineBytes) {
      return too_long();
    }
    pending += bytes;
  }
  return pending.empty() || parse(pending);
}

}  // namespace platform::headless
