// peak_memory OUT COMMAND [ARGS...]: runs COMMAND, waits for it, writes its peak memory in KB and
// its processor time in microseconds to OUT, and exits with its status.
//
// The peak that wait4 reports counts, for a process started by fork or posix_spawn, the memory of
// the process it was started from, up to its exec: a benchmark program that holds a long list in
// memory would hide the figure of the program it runs. Started from this small program, a command
// counts no more than this program's own few hundred KB.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: peak_memory OUT COMMAND [ARGS...]\n", stderr);
    return 2;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
    return 127;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    return 127;
  }
  const long cpu_us = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L +
                      usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  std::fprintf(out, "%ld %ld\n", usage.ru_maxrss, cpu_us);
  std::fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
