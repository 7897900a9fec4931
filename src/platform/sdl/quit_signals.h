// Ctrl+C in the terminal and SIGTERM ask the program to end as "Cancel" does. The handler only
// records the request and wakes a watcher thread, which wakes the window's event wait; the program
// itself ends at its next poll, so a signal never cuts into the list's write.
#pragma once

#include <csignal>
#include <mutex>
#include <thread>

namespace platform::sdl {

class QuitSignals {
 public:
  QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;
  ~QuitSignals();

  // Whether SIGINT or SIGTERM has arrived since the watch began.
  static bool Requested();
  // Whether SDL's event queue is up, so that a signal may wake a wait on it.
  void SetEventsReady(bool ready);

 private:
  void Watch();

  struct sigaction old_interrupt_ {};
  struct sigaction old_terminate_ {};
  std::thread watcher_;
  std::mutex events_mutex_;
  bool events_ready_ = false;
};

}  // namespace platform::sdl
