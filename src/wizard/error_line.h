// The one plain line on stderr that names what went wrong with the list and where, for people and
// the scripts around the programs: "shortcut-wizard: /home/ann/desktop: File not found (error 53)",
// with a hint where one helps.
#pragma once

#include <string>
#include <string_view>

namespace wizard {

// The list's full path: "desktop" in the current directory.
std::string ListPath();

// The line for a run-time error on the list, without its line break.
std::string ListErrorLine(std::string_view program, std::string_view list_path, int error);

// The line when the window finds the list unusable before the first page: ListErrorLine, and
// where to start the wizard when its hint does not say so already.
std::string ListCheckLine(std::string_view program, std::string_view list_path, int error);

// The line as a message box shows it: a line for each of its parts (broken after ": " and "; ").
std::string ForAMessageBox(std::string_view line);

// The line that says a wait for the list's lock goes on: "shortcut-wizard: waiting for the lock on
// /home/ann/desktop, held by another program (at most 10 s)".
std::string LockWaitLine(std::string_view program, std::string_view list_path);

// From now on a wait for the list's lock that lasts a second writes LockWaitLine on stderr.
void SayWhenWaitingForTheLock(const char* program);

// Writes the line for ListPath() to stderr when `status` is a run-time error's number (not 0);
// returns `status`.
int WithListErrorLine(std::string_view program, int status);

// For a program whose process ends with this run, before it: once the record is in, no signal
// can end the process any more, so that its status 0 says the record is in.
void NoSignalEndsTheProgramOnceTheRecordIsIn();

// The line that says a signal came once the record was in, which the status 0 outlives:
// "shortcut-wizard add: SIGTERM came after the record was written to /home/ann/desktop; the
// status is 0".
std::string SignalAfterTheRecordLine(std::string_view program, std::string_view list_path,
                                     int signal_number);

// At the program's end: writes SignalAfterTheRecordLine on stderr when the record went in and a
// signal came after it, one still waiting or `caught`, which a handler took (0 when none).
void SayWhenASignalCameAfterTheRecord(std::string_view program, int caught = 0);

}  // namespace wizard
