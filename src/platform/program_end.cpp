#include "platform/program_end.h"

#include <array>

#include "platform/files/files.h"
#include "platform/machine.h"
#include "platform/tone.h"

namespace platform {
namespace {

struct ErrorText {
  int number;
  const char* message;
};

constexpr std::array<ErrorText, 12> kErrors = {{
    {kIllegalFunctionCall, "Illegal function call"},
    {kOverflow, "Overflow"},
    {kOutOfStringSpace, "Out of string space"},
    {kDeviceFault, "Device fault"},
    {kFileNotFound, "File not found"},
    {kDeviceIoError, "Device I/O error"},
    {kDiskFull, "Disk full"},
    {kInputPastEndOfFile, "Input past end of file"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kPathFileAccessError, "Path/File access error"},
}};

// Eight characters, padded with blanks.
constexpr const char* kModuleName = "SHORTCUT";
// The program has no real-mode code addresses to name; every report names the same place.
constexpr const char* kPlace = "0000:0000";

}  // namespace

const char* ErrorMessage(int number) {
  for (const ErrorText& error : kErrors) {
    if (error.number == number) {
      return error.message;
    }
  }
  return "Unprintable error";
}

std::string ErrorReport(int number) {
  return std::string("\r\n") + ErrorMessage(number) + " in module " + kModuleName + " at address " +
         kPlace + "\r\n";
}

std::string EndEvent(const ProgramEnd& end) {
  if (end.kind == EndKind::kError) {
    return "end error " + std::to_string(end.error);
  }
  return std::string("end ") + end.by;
}

void EndProgram(Machine& machine) {
  CloseAllFiles(machine);
  throw ProgramEnd{EndKind::kNormal, 0};
}

void RunTimeError(Machine& machine, int16_t number) {
  Host& host = machine.host;
  host.WriteReport(ErrorReport(number));
  AbandonAllFiles(machine);
  StopTone(machine);
  if (host.IsConsole()) {
    host.WriteReport("\r\nHit any key to return to system");
    host.WaitForAnyKey(machine);
    host.WriteReport("\r\n");
  }
  throw ProgramEnd{EndKind::kError, number};
}

}  // namespace platform
