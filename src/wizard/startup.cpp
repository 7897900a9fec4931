#include "wizard/startup.h"

#include <array>
#include <cstdlib>
#include <string>

#include "platform/display.h"
#include "platform/program_end.h"
#include "platform/tone.h"
#include "wizard/pages.h"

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

int RunWizard(platform::Host& host, platform::FileSystem& fs) {
  return RunProgram(host, fs, MainSequence);
}

int RunProgram(platform::Host& host, platform::FileSystem& fs,
               const std::function<void(Machine&)>& body) {
  Machine machine(host, fs);
  platform::ProgramEnd end;
  try {
    body(machine);
    platform::EndProgram(machine);
  } catch (const platform::ProgramEnd& ended) {
    end = ended;
  }
  platform::AbandonAllFiles(machine);
  platform::StopTone(machine);
  if (machine.display.graphics_mode) {
    host.LeaveGraphicsMode(machine);
  }
  host.Trace(platform::EndEvent(end));
  return end.ExitStatus();
}
