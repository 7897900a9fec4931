// Signals around a commit, for a program whose process ends with its run. Once a commit is in,
// every signal that can be held stays held until the process is gone: whatever arrives then
// (Ctrl+C, SIGTERM, SIGHUP, SIGQUIT and the like, at the letting go of the signals or at any call
// of the way out) cannot end the process, so its status 0 still says that the record is in, and a
// script that retries on any other status never adds the record twice. A process that goes on
// after a run (a test binary running the wizard many times) never asks for this: there the
// signals are let go when the commit is over.
#pragma once

#include <csignal>

namespace platform {

// From now on, the signals held for a commit that goes in stay held until the process ends. For
// a program's entry, before its run; nothing lets them go again.
void KeepSignalsHeldAfterACommit();
bool SignalsStayHeldAfterACommit();

// Called by the commit once its bytes are in with the signals kept held.
void NoteACommitWithSignalsHeld();
// Whether a commit went in with the signals kept held: nothing can end the process by a signal
// from then on.
bool CommittedWithSignalsHeld();

// Whether signal `number` ends a process by its default action (not one that is ignored, that
// stops it or that goes on).
bool EndsByDefault(int number);

// The first signal that arrived since a commit went in with the signals kept held and still waits
// to be delivered, when it would have ended the process; 0 when none did.
int SignalWaitingSinceTheCommit();

// For a host whose handler catches a signal that ends its run (Ctrl+C in the window): the handler
// calls SignalToEndTheRun, async-signal-safe, and from then on no commit writes a byte, so that
// the signal wins over a record not yet in. ForgetSignalToEndTheRun starts a new run.
void SignalToEndTheRun(int number);
void ForgetSignalToEndTheRun();
// The signal that asked to end the run, or 0.
int SignalThatEndsTheRun();
// For the commit, with the signals held: whether a signal asked to end the run, so that nothing
// may be written; notes the refusal.
bool RefuseACommitForTheEndingSignal();
// Whether a commit was refused since ForgetSignalToEndTheRun: the run's error is the signal's.
bool ACommitWasRefused();

}  // namespace platform
