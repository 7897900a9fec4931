// Ctrl+C in the terminal and SIGTERM ask the program to end as "Cancel" does. The handler only
// records the request and makes a pipe readable, which wakes the host's wait for events; the
// program itself ends at its next poll, so a signal never cuts into the list's write. A signal
// that comes before the record is in keeps it out (signals_after_commit.h): the signal wins.
#pragma once

#include <csignal>

namespace platform::sdl {

class QuitSignals {
 public:
  QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;
  ~QuitSignals();

  // Whether SIGINT or SIGTERM has arrived since the watch began.
  static bool Requested();
  // The last of them that arrived, or 0.
  static int Received();
  // Readable once a signal has arrived: a wait can include it (-1 when there is no pipe).
  int WakeFd() const;

 private:
  struct sigaction old_interrupt_ {};
  struct sigaction old_terminate_ {};
};

}  // namespace platform::sdl
