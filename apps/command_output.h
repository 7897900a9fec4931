// Standard output of the commands whose output is their answer ("check", "add --dry-run",
// "--help", "--version"): written straight to the descriptor, so that the error of the write that
// failed is known, and checked at the end. A full disk or a closed stdout must not pass for an
// answer that was given.
#pragma once

#include <streambuf>
#include <string>

// A descriptor among 0, 1 and 2 that the program was started without is taken by /dev/null, open
// the wrong way round, before anything else is opened: the list never gets the number of standard
// output (where an answer would be written into it), and a write to a closed stdout still fails.
void KeepStandardDescriptorsTaken();

// Takes std::cout's place for its lifetime and keeps the first error of a write.
class CommandOutput : public std::streambuf {
 public:
  CommandOutput();
  ~CommandOutput() override;
  CommandOutput(const CommandOutput&) = delete;
  CommandOutput& operator=(const CommandOutput&) = delete;

  // Writes out what is pending and returns the status to end with. Output that was written whole
  // leaves `status` as it is. Otherwise, for a command that changed nothing (`changed_list`
  // false): a pipe whose reader has gone ends the process quietly by SIGPIPE, as other tools end
  // there; any other failure is one line on stderr, and the status is 61 for a full disk, 57
  // otherwise, unless `status` says an error already. A command that changed the list keeps its
  // status, and a line on stderr says that its output was lost.
  int Finish(const char* program, int status, bool changed_list);

 protected:
  int overflow(int character) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  // Writes `count` bytes unless a write failed before; keeps the error of the first that fails.
  void WriteOut(const char* bytes, size_t count);

  std::string pending_;
  int error_ = 0;  // the errno of the first write that failed
  std::streambuf* previous_ = nullptr;
};
