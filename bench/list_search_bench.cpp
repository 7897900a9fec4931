// The list page's search over a generated home: 200,000 files in folders six deep, three emulator
// configurations mounting folders inside it, a few lists among the files. The reference is `find`
// listing the same tree, run as a process with its output thrown away; both are timed from start
// to end (wall time), in interleaved repetitions.
//
// Its own options (--work, --files) are taken first; every other argument goes on to Google
// Benchmark. The home is made once in the work folder and kept for later runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "wizard/emulator_mounts.h"
#include "wizard/list_search.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kDepth = 6;
constexpr int kFanOut = 4;  // 4^6 = 4,096 folders at the bottom

struct Options {
  fs::path work = WIZARD_BENCH_WORK;
  long files = 200'000;
};
Options options;

fs::path Home() {
  return options.work / ("list-search-home-" + std::to_string(options.files));
}

void MakeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The tree under home/tree: kFanOut folders at each level, the files spread over the bottom ones.
// Lists in a few folders near the top, and one at the bottom.
void MakeHome(const fs::path& home) {
  if (fs::exists(home / "made")) {
    return;
  }
  fs::remove_all(home);
  const long leaves = 1L << (2 * kDepth);
  const long per_leaf = (options.files + leaves - 1) / leaves;
  long made = 0;
  for (long leaf = 0; leaf < leaves; ++leaf) {
    fs::path folder = home / "tree";
    for (int level = kDepth - 1; level >= 0; --level) {
      folder /= "f" + std::to_string((leaf >> (2 * level)) & (kFanOut - 1));
    }
    fs::create_directories(folder);
    for (long i = 0; i < per_leaf && made < options.files; ++i, ++made) {
      MakeFile(folder / ("FILE" + std::to_string(i) + ".DAT"), "");
    }
  }
  const std::string record = "100,60,\"shortcut\",\"Editor\",\"EDIT.COM\",0\r\n";
  MakeFile(home / "tree/f0/f1/DESKTOP", record);
  MakeFile(home / "tree/f1/f2/desktop", record);
  MakeFile(home / "tree/f2/f3/f0/f0/f0/f0/DESKTOP", record);
  fs::create_directories(home / ".dosbox");
  fs::create_directories(home / ".config/dosbox");
  fs::create_directories(home / ".config/dosbox-x");
  MakeFile(home / ".dosbox/dosbox-0.74.conf", "[autoexec]\nmount c ~/tree/f0\n");
  MakeFile(home / ".config/dosbox/dosbox-staging.conf", "[autoexec]\nmount c ~/tree/f1\n");
  MakeFile(home / ".config/dosbox-x/dosbox-x.conf", "[autoexec]\nmount d ~/tree/f2\n");
  MakeFile(home / "made", "");
}

// Every found list passes: the figure is the walk's.
bool AllRead(const std::string&) {
  return true;
}

void BM_ListSearch(benchmark::State& state) {
  const fs::path home = Home();
  MakeHome(home);
  const wizard::SearchHome where{home.string(), (home / ".config").string()};
  size_t found = 0;
  for (auto _ : state) {
    const std::vector<wizard::FoundListFolder> folders =
        wizard::FindListFolders(wizard::EmulatorMountedFolders(where), {}, AllRead);
    found = folders.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_ListSearch)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FindListing(benchmark::State& state) {
  const fs::path home = Home();
  MakeHome(home);
  std::string find = "find", where = home.string();
  char* argv[] = {find.data(), where.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, "find", &actions, nullptr, argv, environ) != 0 ||
        ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("find failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_FindListing)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"The list page's search against find"};
  app.allow_extras();
  app.add_option("--work", options.work, "folder for the generated home");
  app.add_option("--files", options.files, "files in the generated home");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error);
  }
  std::vector<std::string> rest = app.remaining();
  std::vector<char*> args{argv[0]};
  for (std::string& arg : rest) {
    args.push_back(arg.data());
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
