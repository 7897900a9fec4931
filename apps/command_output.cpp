#include "command_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include "platform/files/files.h"
#include "platform/files/whole_writes.h"
#include "platform/program_end.h"

namespace {

// Enough for any answer but a long one, which goes out in pieces of this size.
constexpr size_t kPendingLimit = 64 * 1024;

}  // namespace

void KeepStandardDescriptorsTaken() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free number is this one, those below being taken. Open the wrong way round:
      // standard input cannot be read from it, nor output written to the others.
      ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    }
  }
}

CommandOutput::CommandOutput() : previous_(std::cout.rdbuf(this)) {}

CommandOutput::~CommandOutput() {
  sync();
  std::cout.rdbuf(previous_);
}

int CommandOutput::overflow(int character) {
  if (character != traits_type::eof()) {
    const char byte = static_cast<char>(character);
    xsputn(&byte, 1);
  }
  return traits_type::not_eof(character);
}

std::streamsize CommandOutput::xsputn(const char* text, std::streamsize count) {
  const auto size = static_cast<size_t>(count);
  if (pending_.empty() && size >= kPendingLimit) {
    WriteOut(text, size);  // a block of a long answer goes out as it is, without a copy
    return count;
  }
  pending_.append(text, size);
  if (pending_.size() >= kPendingLimit) {
    sync();
  }
  return count;
}

void CommandOutput::WriteOut(const char* bytes, size_t count) {
  if (error_ == 0) {
    error_ = platform::WriteAll(platform::PosixFileSystem(), STDOUT_FILENO,
                                std::string_view(bytes, count));
  }
}

int CommandOutput::sync() {
  WriteOut(pending_.data(), pending_.size());
  // After a failure the rest is dropped: the answer is lost either way.
  pending_.clear();
  return error_ == 0 ? 0 : -1;
}

int CommandOutput::Finish(const char* program, int status, bool changed_list) {
  std::cout.flush();
  sync();
  if (error_ == 0) {
    return status;
  }
  if (changed_list) {
    std::cerr << program << ": the output was lost (" << std::strerror(error_)
              << "); the list was changed all the same\n";
    return status;
  }
  if (error_ == EPIPE) {
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
    std::raise(SIGPIPE);
  }
  if (status != 0) {
    return status;
  }
  const int number = platform::ErrorForErrno(error_);
  const int failure = number == platform::kDiskFull ? number : platform::kDeviceIoError;
  std::cerr << program << ": standard output: " << platform::ErrorMessage(failure) << " (error "
            << failure << "): " << std::strerror(error_) << '\n';
  return failure;
}
