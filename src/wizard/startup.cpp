#include "wizard/startup.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/error_numbers.h"
#include "platform/program_end.h"
#include "platform/screen/display.h"
#include "platform/tone.h"
#include "wizard/pages.h"

namespace wizard {

using platform::Machine;

namespace {

// The driver-call routine as it is kept in the program: 16, 16, 16 and 9 hex items.
constexpr std::array<const char*, 4> kMouseRoutineText = {
    "55,89,E5,8B,5E,0C,8B,07,50,8B,5E,0A,8B,07,50,8B",
    "5E,08,8B,0F,8B,5E,06,8B,17,5B,58,1E,07,CD,33,53",
    "8B,5E,0C,89,07,58,8B,5E,0A,89,07,8B,5E,08,89,0F",
    "8B,5E,06,89,17,5D,CA,08,00",
};
constexpr size_t kMouseRoutineLength = 57;

}  // namespace

std::string BuildMouseRoutine() {
  std::string routine(kMouseRoutineLength, ' ');
  size_t position = 0;
  for (const char* line : kMouseRoutineText) {
    const std::string text = line;
    size_t start = 0;
    while (start < text.size() && position < kMouseRoutineLength) {
      size_t comma = text.find(',', start);
      if (comma == std::string::npos) {
        comma = text.size();
      }
      // "&H" in front of the item: a hexadecimal literal.
      const long value = std::strtol(text.substr(start, comma - start).c_str(), nullptr, 16);
      routine[position++] = static_cast<char>(value);
      start = comma + 1;
    }
  }
  return routine;
}

void MainSequence(Machine& machine) {
  machine.shared.mouseRoutine = BuildMouseRoutine();
  platform::SetGraphicsMode(machine);
  CommandLinePage(machine);
}

void ListPageSequence(Machine& machine, const ListPageOffer& offer,
                      const ListFolderChooser& choose) {
  machine.shared.mouseRoutine = BuildMouseRoutine();
  platform::SetGraphicsMode(machine);
  const std::string folder = ListPage(machine, offer, choose);
  // The folder passed its check a moment ago; one that went since is a path not found.
  if (::chdir(folder.c_str()) != 0) {
    platform::RunTimeError(machine, platform::kFileNotFound);
  }
  CommandLinePage(machine);
}

namespace {

// Runs the main sequence to its end. Memory that runs out ends the run as a string that found no
// room does; the list is written in one piece at the very end, so it is still as it was.
platform::ProgramEnd Run(Machine& machine, const std::function<void(Machine&)>& body) {
  try {
    try {
      body(machine);
      platform::EndProgram(machine);
    } catch (const std::bad_alloc&) {
      platform::RunTimeError(machine, platform::kOutOfStringSpace);
    }
  } catch (const platform::ProgramEnd& ended) {
    return ended;
  } catch (const std::bad_alloc&) {
    // Not even the report found room.
    return platform::ProgramEnd{platform::EndKind::kError, platform::kOutOfStringSpace};
  }
  return platform::ProgramEnd{};
}

// Once the end is known, what is left is putting things back; it must not change the status.
void CleanUp(Machine& machine, platform::Host& host, const platform::ProgramEnd& end) {
  platform::AbandonAllFiles(machine);
  platform::StopTone(machine);
  if (machine.display.graphics_mode) {
    try {
      host.LeaveGraphicsMode(machine);
    } catch (const std::bad_alloc&) {
      // The last picture is lost; the run ended as it did all the same.
    }
  }
  try {
    host.Trace(platform::EndEvent(end));
  } catch (const std::bad_alloc&) {
    // So is the trace's last line.
  }
}

}  // namespace

int RunWizard(platform::Host& host, platform::FileSystem& fs) {
  return RunProgram(host, fs, MainSequence);
}

int RunProgram(platform::Host& host, platform::FileSystem& fs,
               const std::function<void(Machine&)>& body) {
  // An error report written into a closed pipe must not kill the program before its status is
  // the error's number.
  signal(SIGPIPE, SIG_IGN);
  try {
    Machine machine(host, fs);
    const platform::ProgramEnd end = Run(machine, body);
    CleanUp(machine, host, end);
    return end.ExitStatus();
  } catch (const std::bad_alloc&) {
    // No room even for the machine: nothing ran.
    return platform::kOutOfStringSpace;
  }
}

}  // namespace wizard
