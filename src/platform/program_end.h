// The two ways a run ends: EndProgram and RunTimeError. Neither returns; both unwind to the entry
// point (RunWizard) as a ProgramEnd, which closes what is open and restores the display.
#pragma once

#include <cstdint>
#include <string>

#include "platform/error_numbers.h"

namespace platform {

struct Machine;

enum class EndKind {
  kNormal,  // EndProgram, the end of the main sequence, or the host's input used up
  kError,   // RunTimeError
};

struct ProgramEnd {
  EndKind kind = EndKind::kNormal;
  int error = 0;  // the error's number, for kError
  // Who ended a normal run, for the trace: "normal" when the program did, else the host's word
  // for why it stopped the run (its input used up).
  const char* by = "normal";

  // A run-time error is a failure: the process exits with its number. Every other end exits 0.
  int ExitStatus() const { return kind == EndKind::kError ? error : 0; }
};

// The message of a known error number; "Unprintable error" for any other.
const char* ErrorMessage(int number);

// The report's bytes: CR LF, message, " in module ", the padded module name, " at address ",
// the place, CR LF.
std::string ErrorReport(int number);

// The end's line of the event trace: "end error N" after a run-time error, else "end " and who
// ended the run.
std::string EndEvent(const ProgramEnd& end);

[[noreturn]] void EndProgram(Machine& machine);
[[noreturn]] void RunTimeError(Machine& machine, int16_t number);

}  // namespace platform
