// The whole-process figures, each run started with posix_spawn and timed from the spawn to the
// end of its wait: "Finish" on a long and a short list beside `wc -l` of the long one (with the
// peak memory of each Finish from wait4), "add --once" (of a record not there), "check" and
// "list --json" on the long list beside the same `wc -l`, "remove" of its middle record beside a
// flushed copy of it, and the replay's start-up beside /bin/true. Each
// iteration's time is the median of several runs, so that a run that waited for the processor
// while other work took it moves the figure no more than any other run; the two programs of a
// ratio run in turns, so that both see the same machine.
//
// Its own options (--work, --records, --quick) are taken first; every other argument goes on to
// Google Benchmark.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Options {
  fs::path work = WIZARD_BENCH_WORK;
  long records = 1'000'000;
  long script_mb = 100;
  bool quick = false;
};
Options options;

struct Finished {
  double seconds = 0;
  double cpu_seconds = 0;  // user and system time of the process
  long max_rss_kb = 0;     // measured runs only
  int status = -1;         // the exit status, or -1 when the process did not exit normally
};

// How a process is run: timed alone, or started from peak_memory, whose figures of its memory
// and processor time are the process's own (the wall time then counts peak_memory's start too).
enum class Figures { kTime, kMemory };

// Runs argv[0] (a full path) in `dir` with its output thrown away, and waits for it.
Finished Run(const std::vector<std::string>& argv, const fs::path& dir,
             Figures figures = Figures::kTime) {
  // Absolute: the process starts in `dir`, and --work may be relative.
  const fs::path measured = fs::absolute(options.work / "peak_memory.out");
  std::vector<std::string> command = argv;
  if (figures == Figures::kMemory) {
    command.insert(command.begin(), {PEAK_MEMORY, measured.string()});
  }
  std::vector<char*> args;
  for (const std::string& arg : command) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  Finished finished;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
      finished.cpu_seconds =
          static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
      finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  finished.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (figures == Figures::kMemory) {
    std::ifstream figures_file(measured);
    long cpu_us = 0;
    if (!(figures_file >> finished.max_rss_kb >> cpu_us)) {
      finished.status = -1;
    }
    finished.cpu_seconds = static_cast<double>(cpu_us) / 1e6;
  }
  posix_spawn_file_actions_destroy(&actions);
  return finished;
}

// Runs in one iteration; 1 for a smoke run.
int Samples(int runs) {
  return options.quick ? 1 : runs;
}

// The median of the seconds that `run_once` returns for `runs` runs; negative when one failed.
template <typename RunOnce>
double MedianSeconds(int runs, RunOnce run_once) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    seconds.push_back(run_once());
    if (seconds.back() < 0) {
      return -1;
    }
  }
  std::sort(seconds.begin(), seconds.end());
  const size_t n = seconds.size();
  return n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
}

// Record i of the benchmark's lists, about 60 bytes.
std::string Record(long i) {
  return std::to_string(100 + i % 30000) + "," + std::to_string(60 + i % 30000) + ",\"ICONS\\I" +
         std::to_string(100 + i % 900) + ".ICO\",\"Item " + std::to_string(i) + "\",\"C:\\BIN\\T" +
         std::to_string(100 + i % 900) + ".EXE\",0\r\n";
}

// A list of `records` records in the layout "Finish" reads, written once, synced, and kept while
// its length is right. Returns its length, to cut it back to after each Finish.
off_t MakeList(const fs::path& dir, long records) {
  fs::create_directories(dir);
  const fs::path path = dir / "desktop";
  off_t size = 0;
  for (long i = 0; i < records; ++i) {
    size += static_cast<off_t>(Record(i).size());
  }
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && status.st_size == size) {
    return size;
  }
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string block;
    for (long i = 0; i < records; ++i) {
      block += Record(i);
      if (block.size() > (1 << 20)) {
        out << block;
        block.clear();
      }
    }
    out << block;
  }
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  sync();
  return size;
}

// Cuts the list back to `size` bytes and flushes the cut to the disk.
bool CutBack(const fs::path& list, off_t size) {
  const int fd = open(list.c_str(), O_WRONLY);
  if (fd < 0) {
    return false;
  }
  const bool cut = ftruncate(fd, size) == 0 && fsync(fd) == 0;
  close(fd);
  return cut;
}

// Presses "Next >", "Next >" and "Finish", each a move, a press and a release.
void WriteFinishScript(const fs::path& dir) {
  std::ofstream(dir / "finish.script") << "click 350 295\nclick 350 295\nclick 350 295\n";
}

const std::vector<std::string> kWcLines = {"/usr/bin/wc", "-l", "desktop"};

// One Finish on the list in `dir`, which is then cut back to `size`: the run, or a failure.
struct FinishRun {
  Finished run;
  std::string failure;
};
FinishRun FinishOnce(const fs::path& dir, off_t size, Figures figures = Figures::kTime) {
  const fs::path list = dir / "desktop";
  FinishRun finish{Run({WIZARD_REPLAY, "finish.script"}, dir, figures), ""};
  std::error_code error;
  const auto grown = fs::file_size(list, error);
  // Back to the list as it was, for the next run, and on the disk: the next Finish's flush then
  // waits for its own record only, not for this cut as well.
  if (!CutBack(list, size)) {
    finish.failure = "cannot cut the list back to its length";
  } else if (finish.run.status != 0 || error || grown <= static_cast<uintmax_t>(size)) {
    finish.failure =
        "Finish appended no record (exit status " + std::to_string(finish.run.status) + ")";
  }
  return finish;
}

// `wc -l` of the long list, each run right after an untimed Finish on it, as the Finish figure
// runs each Finish right after an untimed `wc -l`: the two then see the same machine, run by
// run, whatever else it is doing.
void BM_WcLines(benchmark::State& state) {
  const fs::path dir = options.work / "long";
  const off_t size = MakeList(dir, options.records);
  WriteFinishScript(dir);
  std::string failure;
  for (auto _ : state) {
    const double seconds = MedianSeconds(Samples(5), [&] {
      failure = FinishOnce(dir, size).failure;
      const Finished run = Run(kWcLines, dir);
      if (failure.empty() && run.status != 0) {
        failure = "wc -l failed";
      }
      return failure.empty() ? run.seconds : -1.0;
    });
    if (seconds < 0) {
      state.SkipWithError(failure.c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void Finish(benchmark::State& state, const fs::path& dir, long records, bool after_wc) {
  const off_t size = MakeList(dir, records);
  WriteFinishScript(dir);
  long max_rss_kb = 0;
  std::string failure;
  for (auto _ : state) {
    const double seconds = MedianSeconds(Samples(5), [&] {
      if (after_wc) {
        Run(kWcLines, dir);
      }
      const FinishRun finish = FinishOnce(dir, size);
      failure = finish.failure;
      return failure.empty() ? finish.run.seconds : -1.0;
    });
    if (seconds < 0) {
      state.SkipWithError(failure.c_str());
      return;
    }
    state.SetIterationTime(seconds);
    // The peak memory from a run of its own, untimed: started from peak_memory.
    const FinishRun measured = FinishOnce(dir, size, Figures::kMemory);
    if (!measured.failure.empty()) {
      state.SkipWithError(measured.failure.c_str());
      return;
    }
    max_rss_kb = std::max(max_rss_kb, measured.run.max_rss_kb);
  }
  state.counters["max_rss_kb"] = static_cast<double>(max_rss_kb);
}

void BM_FinishLongList(benchmark::State& state) {
  Finish(state, options.work / "long", options.records, true);
}

#ifdef WIZARD_APP
// A command of shortcut-wizard on the long list, each run right after an untimed `wc -l`, as the
// Finish figure is taken. One that appends has its record cut off again after each run.
void LongListCommand(benchmark::State& state, const std::vector<std::string>& command,
                     bool appends) {
  const fs::path dir = options.work / "long";
  const off_t size = MakeList(dir, options.records);
  const fs::path list = dir / "desktop";
  std::string failure;
  for (auto _ : state) {
    const double seconds = MedianSeconds(Samples(5), [&] {
      Run(kWcLines, dir);
      const Finished run = Run(command, dir);
      std::error_code error;
      const auto length = fs::file_size(list, error);
      if (appends && !CutBack(list, size)) {
        failure = "cannot cut the list back to its length";
      } else if (run.status != 0 || error || (length > static_cast<uintmax_t>(size)) != appends) {
        failure = command[1] + (appends ? " appended no record" : " changed the list") +
                  " (exit status " + std::to_string(run.status) + ")";
      }
      return failure.empty() ? run.seconds : -1.0;
    });
    if (seconds < 0) {
      state.SkipWithError(failure.c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_AddOnceLongList(benchmark::State& state) {
  // Nothing in the list holds these texts: every record is compared, and the record appended.
  LongListCommand(state,
                  {WIZARD_APP, "add", "--once", "--command", "C:\\NEW\\NEW.EXE", "--name", "New",
                   "--icon", "C:\\ICONS\\NEW.ICO"},
                  true);
}

void BM_CheckLongList(benchmark::State& state) {
  LongListCommand(state, {WIZARD_APP, "check"}, false);
}

void BM_ListJsonLongList(benchmark::State& state) {
  // Every record read item by item and printed, into /dev/null.
  LongListCommand(state, {WIZARD_APP, "list", "--json"}, false);
}

// Removing the record in the middle of the long list, and its reference, copying the list with
// dd and flushing the copy: each run writes the list again (untimed, flushed), then runs the two
// in turns, one of them timed, so that both see the same machine and the same cached list.
void RemoveOrCopy(benchmark::State& state, bool time_remove) {
  const fs::path dir = options.work / "long";
  const std::string record = Record(options.records / 2);
  // Its texts, from the record's own quotes: "ICON","NAME","COMMAND".
  std::vector<std::string> texts;
  for (size_t open = record.find('"'); open != std::string::npos;
       open = record.find('"', record.find('"', open + 1) + 1)) {
    texts.push_back(record.substr(open + 1, record.find('"', open + 1) - open - 1));
  }
  const std::vector<std::string> remove = {WIZARD_APP, "remove",    "--icon",    texts.at(0),
                                           "--name",   texts.at(1), "--command", texts.at(2)};
  const std::vector<std::string> copy = {"/usr/bin/dd", "if=desktop", "of=copy", "bs=1M",
                                         "conv=fsync"};
  std::string failure;
  for (auto _ : state) {
    const double seconds = MedianSeconds(Samples(3), [&] {
      const off_t size = MakeList(dir, options.records);
      const Finished copied = Run(copy, dir);
      const Finished removed = Run(remove, dir);
      std::error_code error;
      const auto length = fs::file_size(dir / "desktop", error);
      fs::remove(dir / "copy", error);
      if (copied.status != 0) {
        failure = "dd failed";
      } else if (removed.status != 0 || length + record.size() != static_cast<uintmax_t>(size)) {
        failure = "remove did not take the record out (exit status " +
                  std::to_string(removed.status) + ")";
      }
      return !failure.empty() ? -1.0 : time_remove ? removed.seconds : copied.seconds;
    });
    if (seconds < 0) {
      state.SkipWithError(failure.c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_RemoveMiddleLongList(benchmark::State& state) {
  RemoveOrCopy(state, true);
}

void BM_CopyAndFlush(benchmark::State& state) {
  RemoveOrCopy(state, false);
}
#endif

void BM_FinishShortList(benchmark::State& state) {
  Finish(state, options.work / "short", 10, false);
}

const std::vector<std::string> kTrue = {"/bin/true"};
const std::vector<std::string> kReplay = {WIZARD_REPLAY, "one-step.script"};

// Starts `timed` right after an untimed start of `other`, the pair again and again: the two
// start-up figures then see the same machine, start by start, whatever else it is doing (timed
// in blocks of the same program, they drifted apart by a fifth on a busy machine).
void Starts(benchmark::State& state, const std::vector<std::string>& timed,
            const std::vector<std::string>& other) {
  fs::create_directories(options.work);
  // One step: the first page is drawn, the script runs out and the program ends.
  std::ofstream(options.work / "one-step.script") << "wait 1\n";
  for (auto _ : state) {
    const double seconds = MedianSeconds(Samples(9), [&] {
      Run(other, options.work);
      const Finished run = Run(timed, options.work);
      return run.status == 0 ? run.seconds : -1;
    });
    if (seconds < 0) {
      state.SkipWithError((timed[0] + " failed").c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_StartTrue(benchmark::State& state) {
  Starts(state, kTrue, kReplay);
}

void BM_StartReplay(benchmark::State& state) {
  Starts(state, kReplay, kTrue);
}

// The replay's own bounds: a script written once into the work folder (kept while its length is
// right) is run whole by wizard-replay, with its peak memory (max_rss_kb), its processor time
// (cpu_ms) and its length (script_bytes), named from the folder it runs in, so a relative --work
// serves too. Each iteration runs it `runs` times; the counters are
// the largest peak and the median processor time.
template <typename WriteScript>
void ReplayScript(benchmark::State& state, const std::string& name, int runs,
                  WriteScript write_script) {
  const fs::path dir = options.work / "replay";
  fs::create_directories(dir);
  const fs::path script = dir / name;
  const uintmax_t length = write_script(script);
  long max_rss_kb = 0;
  std::vector<double> cpu;
  for (auto _ : state) {
    const double seconds = MedianSeconds(Samples(runs), [&] {
      const Finished run = Run({WIZARD_REPLAY, name}, dir, Figures::kMemory);
      max_rss_kb = std::max(max_rss_kb, run.max_rss_kb);
      cpu.push_back(run.cpu_seconds);
      return run.status == 0 ? run.seconds : -1;
    });
    if (seconds < 0) {
      state.SkipWithError(("wizard-replay " + name + " failed").c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
  std::sort(cpu.begin(), cpu.end());
  state.counters["max_rss_kb"] = static_cast<double>(max_rss_kb);
  state.counters["cpu_ms"] = cpu.empty() ? 0 : cpu[cpu.size() / 2] * 1000;
  state.counters["script_bytes"] = static_cast<double>(length);
}

// Writes the script unless a file of its length is there; returns the length.
template <typename Line>
uintmax_t WriteScript(const fs::path& path, uintmax_t length, Line line) {
  std::error_code error;
  if (fs::file_size(path, error) == length && !error) {
    return length;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block;
  uintmax_t written = 0;
  for (long i = 0; written < length; ++i) {
    std::string next = line(i);
    next.resize(std::min<uintmax_t>(next.size(), length - written));
    written += next.size();
    block += next;
    if (block.size() > (1 << 20)) {
      out << block;
      block.clear();
    }
  }
  out << block;
  return length;
}

// The reference: one step, the first page drawn and the script used up.
void BM_ReplayOneStep(benchmark::State& state) {
  ReplayScript(state, "one-step.script", 5, [](const fs::path& path) {
    return WriteScript(path, 7, [](long) { return std::string("wait 1\n"); });
  });
}

// 10 MB of text typed into the command line's field, one line, and the time the field needs to
// take every key: each key past the field's end sounds a tone longer than a slot, so the keys due
// pile up ahead of the field.
void BM_ReplayTypeLine(benchmark::State& state) {
  ReplayScript(state, "type-line-into-field.script", 1, [](const fs::path& path) {
    const std::string start = "click 150 185\ntype ", wait = "wait 100000\n";
    constexpr uintmax_t kWaits = 250;
    const uintmax_t length = start.size() + 10'000'000 + 1 + kWaits * wait.size();
    return WriteScript(path, length, [&](long i) {
      return i == 0 ? start : i <= 100'000 ? std::string(100, 'x') : i == 100'001 ? "\n" : wait;
    });
  });
}

// --script-mb of short steps of every kind, the script played to its end on the first page.
void BM_ReplayShortSteps(benchmark::State& state) {
  ReplayScript(state, "short-steps.script", 1, [](const fs::path& path) {
    static const char* const kLines[] = {"move 300 200\n", "down\n",   "up\n",
                                         "key a\n",        "wait 1\n", "byte 65\n",
                                         "type ab\n",      "rdown\n",  "rup\n"};
    // Whole lines: the last is cut back to its line end.
    const auto length = static_cast<uintmax_t>(options.script_mb) * 1'000'000;
    uintmax_t cycle = 0;
    for (const char* line : kLines) {
      cycle += std::strlen(line);
    }
    const uintmax_t whole = length / cycle * cycle;
    return WriteScript(path, whole, [](long i) { return std::string(kLines[i % 9]); });
  });
}

// 12 KB of `wait 100000`: over 18 days of the virtual clock.
void BM_ReplayLongWaits(benchmark::State& state) {
  ReplayScript(state, "long-waits.script", 5, [](const fs::path& path) {
    return WriteScript(path, 12'000, [](long) { return std::string("wait 100000\n"); });
  });
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Times whole processes from spawn to exit, each iteration the median of several runs: "
      "BM_FinishLongList and BM_FinishShortList run \"Finish\" through wizard-replay on a long "
      "and a 10-record list (with the peak memory of each, max_rss_kb), BM_WcLines runs wc -l on "
      "the long list, BM_AddOnceLongList, BM_CheckLongList and BM_ListJsonLongList run "
      "shortcut-wizard \"add --once\", \"check\" and \"list --json\" on it, "
      "BM_RemoveMiddleLongList removes its middle record and BM_CopyAndFlush copies it with dd "
      "conv=fsync, BM_StartReplay starts wizard-replay up to its first page and "
      "BM_StartTrue starts /bin/true. BM_ReplayOneStep, BM_ReplayTypeLine (10 MB into a field), "
      "BM_ReplayShortSteps (--script-mb) and BM_ReplayLongWaits (12 KB of wait 100000) run "
      "wizard-replay on a script to its end, with its peak memory (max_rss_kb) and processor time "
      "(cpu_ms)."};
  app.name("process_bench");
  app.add_option("--work", options.work, "folder for the lists and scripts")->capture_default_str();
  app.add_option("--records", options.records, "records in the long list")
      ->capture_default_str()
      ->check(CLI::Range(1, 100'000'000));
  app.add_option("--script-mb", options.script_mb,
                 "megabytes of the replay's script of short steps")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000));
  app.add_flag("--quick", options.quick, "each benchmark once, one run an iteration: a smoke run");
  app.footer(
      "Every other argument goes on to Google Benchmark, e.g. --benchmark_repetitions=N, "
      "--benchmark_filter=REGEX, --benchmark_out=FILE; \"process_bench -- --help\" lists them.");
  // Google Benchmark's flags are not known here: they are left over, in their order.
  app.allow_extras();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error);
  }
  std::vector<std::string> extras = app.remaining();
  std::vector<char*> rest = {argv[0]};
  for (std::string& extra : extras) {
    rest.push_back(extra.data());
  }
  auto count = [](int iterations) { return options.quick ? 1 : iterations; };
  benchmark::RegisterBenchmark("BM_WcLines", BM_WcLines)->UseManualTime()->Iterations(count(2));
  benchmark::RegisterBenchmark("BM_FinishLongList", BM_FinishLongList)
      ->UseManualTime()
      ->Iterations(count(2));
#ifdef WIZARD_APP
  benchmark::RegisterBenchmark("BM_AddOnceLongList", BM_AddOnceLongList)
      ->UseManualTime()
      ->Iterations(count(2));
  benchmark::RegisterBenchmark("BM_CheckLongList", BM_CheckLongList)
      ->UseManualTime()
      ->Iterations(count(2));
  benchmark::RegisterBenchmark("BM_ListJsonLongList", BM_ListJsonLongList)
      ->UseManualTime()
      ->Iterations(count(2));
  benchmark::RegisterBenchmark("BM_RemoveMiddleLongList", BM_RemoveMiddleLongList)
      ->UseManualTime()
      ->Iterations(count(1));
  benchmark::RegisterBenchmark("BM_CopyAndFlush", BM_CopyAndFlush)
      ->UseManualTime()
      ->Iterations(count(1));
#endif
  benchmark::RegisterBenchmark("BM_FinishShortList", BM_FinishShortList)
      ->UseManualTime()
      ->Iterations(count(2));
  benchmark::RegisterBenchmark("BM_StartTrue", BM_StartTrue)->UseManualTime()->Iterations(count(5));
  benchmark::RegisterBenchmark("BM_StartReplay", BM_StartReplay)
      ->UseManualTime()
      ->Iterations(count(5));
  // The replay's scripts: one iteration each, and three repetitions at most for the long ones,
  // whose peak memory moves little.
  benchmark::RegisterBenchmark("BM_ReplayOneStep", BM_ReplayOneStep)
      ->UseManualTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_ReplayLongWaits", BM_ReplayLongWaits)
      ->UseManualTime()
      ->Iterations(1);
  for (auto* long_one :
       {benchmark::RegisterBenchmark("BM_ReplayTypeLine", BM_ReplayTypeLine),
        benchmark::RegisterBenchmark("BM_ReplayShortSteps", BM_ReplayShortSteps)}) {
    long_one->UseManualTime()->Iterations(1);
    if (!options.quick) {
      long_one->Repetitions(3);
    }
  }
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
