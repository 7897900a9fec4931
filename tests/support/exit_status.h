// How every test reads a child's end: its exit status, or 128 + the signal that ended it, as the
// shell reports it.
#pragma once

#include <sys/wait.h>

inline int ExitStatus(int wait_status) {
  return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : WEXITSTATUS(wait_status);
}
