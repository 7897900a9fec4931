// One run of the wizard: start-up, the pages as nested calls, and the end of the program.
#pragma once

#include <functional>
#include <string>

#include "platform/files/file_system.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "wizard/list_page.h"

namespace wizard {

// Runs the wizard on the host until the program ends and returns the exit status: 0 after every
// normal end, the error's number after a run-time error ("Out of string space" when memory ran
// out). It ignores SIGPIPE for the whole process.
int RunWizard(platform::Host& host, platform::FileSystem& fs = platform::PosixFileSystem());

// Runs `body` as one run of the program, ended as RunWizard's runs end: open files abandoned, the
// tone stopped, the display restored, and the exit status returned.
int RunProgram(platform::Host& host, platform::FileSystem& fs,
               const std::function<void(platform::Machine&)>& body);

// The four lines of the driver-call routine as hex text, and the 57-byte string built from them.
std::string BuildMouseRoutine();

// Builds `mouseRoutine`, switches to the graphics mode and runs the command-line page.
void MainSequence(platform::Machine& machine);

// The same with the list page first: page 1 follows in the folder the page chose, which becomes
// the working directory.
void ListPageSequence(platform::Machine& machine, const ListPageOffer& offer,
                      const ListFolderChooser& choose);

}  // namespace wizard
