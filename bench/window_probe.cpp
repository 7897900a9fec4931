// window_probe: measures the desktop window from outside, as an X client of its own. It starts the
// program, finds its window by the process id the window carries (_NET_WM_PID), waits until the
// window's content has settled (no XDamage report for a while), and then measures one of three
// things, each a subcommand; `window_probe --help` and `window_probe MODE --help` say which.
// Usage: window_probe [--dir DIR] cpu SECONDS -- PROGRAM [ARGS...]
//        window_probe [--dir DIR] latency PRESSES MS -- PROGRAM [ARGS...]
//        window_probe [--dir DIR] startup RUNS -- PROGRAM [ARGS...]

// Before Xlib, whose macros (None, Success, ...) would rename CLI11's identifiers.
#include <CLI/CLI.hpp>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kScreenWidth = 640, kScreenHeight = 480;
// A point inside the first page's entry field, in screen pixels.
constexpr int kFieldX = 260, kFieldY = 185;
// The content counts as settled after this long without a damage report.
constexpr milliseconds kQuiet{300};
constexpr milliseconds kPatience{15000};

[[noreturn]] void Fail(const std::string& reason) {
  std::fprintf(stderr, "window_probe: %s\n", reason.c_str());
  std::exit(1);
}

struct Probe {
  Display* display = nullptr;
  int damage_event = 0;
  Window window = 0;
  Damage damage = 0;
  pid_t pid = 0;

  ~Probe() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      const auto deadline = Clock::now() + milliseconds(2000);
      while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
          kill(pid, SIGKILL);
          waitpid(pid, nullptr, 0);
          break;
        }
        std::this_thread::sleep_for(milliseconds(10));
      }
    }
    if (display) {
      XCloseDisplay(display);
    }
  }

  std::optional<long> PidOf(Window candidate) {
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
    if (pid_atom == None) {
      return std::nullopt;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<long> found;
    if (XGetWindowProperty(display, candidate, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == 1) {
      found = *reinterpret_cast<long*>(data);
    }
    if (data) {
      XFree(data);
    }
    return found;
  }

  // The viewable window carrying our child's process id, searched two levels below the root.
  Window FindWindow(Window parent, int depth) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) {
      return 0;
    }
    for (unsigned int i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes{};
      if (PidOf(children[i]) == pid && XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable) {
        found = children[i];
      } else if (depth > 0) {
        found = FindWindow(children[i], depth - 1);
      }
    }
    if (children) {
      XFree(children);
    }
    return found;
  }

  // Waits for the next damage report until `deadline`; true when one came.
  bool NextDamage(Clock::time_point deadline) {
    for (;;) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == damage_event + XDamageNotify) {
          XDamageSubtract(display, damage, None, None);
          return true;
        }
      }
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        return false;
      }
      pollfd connection{ConnectionNumber(display), POLLIN, 0};
      poll(&connection, 1, static_cast<int>(std::min<long>(left, 50)));
    }
  }

  void WaitUntilSettled() {
    const auto give_up = Clock::now() + kPatience;
    while (NextDamage(Clock::now() + kQuiet)) {
      if (Clock::now() > give_up) {
        Fail("the window's content never settled");
      }
    }
  }

  void Start(char** program, const std::string& dir) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, program[0], &actions, nullptr, program, environ) != 0) {
      pid = 0;
      Fail(std::string("cannot start ") + program[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
  }

  // Starts the program and returns the milliseconds from its start to the last change of its
  // windows' content before the content settled. Every window made on the server from then on
  // is watched from the moment it exists, before anything can be drawn into it.
  double StartUp(char** program, const std::string& dir) {
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);  // nothing from before this start
    const auto started = Clock::now();
    Start(program, dir);
    std::vector<Damage> damages;
    std::optional<Clock::time_point> last_change;
    const auto give_up = started + kPatience;
    for (;;) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
          damages.push_back(
              XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty));
        } else if (event.type == damage_event + XDamageNotify) {
          const auto* notify = reinterpret_cast<XDamageNotifyEvent*>(&event);
          XDamageSubtract(display, notify->damage, None, None);
          last_change = Clock::now();
        }
      }
      const auto now = Clock::now();
      if (last_change && now - *last_change >= kQuiet) {
        break;
      }
      if (now > give_up || waitpid(pid, nullptr, WNOHANG) != 0) {
        Fail(last_change ? "the window's content never settled" : "the program showed nothing");
      }
      pollfd connection{ConnectionNumber(display), POLLIN, 0};
      poll(&connection, 1, 10);
    }
    XSelectInput(display, root, NoEventMask);
    for (const Damage made : damages) {
      XDamageDestroy(display, made);  // the window may be gone by now: errors are ignored
    }
    XSync(display, True);
    return std::chrono::duration<double, std::milli>(*last_change - started).count();
  }

  // The window position of a screen pixel: the picture at the largest whole-number scale that
  // fits the window, centred.
  std::pair<int, int> WindowPoint(int x, int y) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    const int scale =
        std::max(1, std::min(attributes.width / kScreenWidth, attributes.height / kScreenHeight));
    const int left = (attributes.width - kScreenWidth * scale) / 2;
    const int top = (attributes.height - kScreenHeight * scale) / 2;
    return {left + x * scale + scale / 2, top + y * scale + scale / 2};
  }
};

// In the start-up measure, windows come and go while they are watched.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

long CpuNanoseconds(pid_t pid) {
  long total = 0;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream stat(task.path() / "schedstat");
    long on_cpu = 0;
    if (stat >> on_cpu) {
      total += on_cpu;
    }
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Measures the desktop window from outside, as an X client: starts PROGRAM, finds its "
      "window and waits until the window's content has settled, then measures."};
  app.name("window_probe");
  std::string dir = ".";
  long seconds = 0, presses = 0, interval_ms = 0, runs = 0;
  std::vector<std::string> command;
  app.add_option("--dir", dir, "the folder PROGRAM starts in")->check(CLI::ExistingDirectory);
  app.require_subcommand(1);
  app.footer("PROGRAM and its arguments follow \"--\", so that its options are not the probe's.");
  CLI::App* cpu =
      app.add_subcommand("cpu",
                         "prints the program's processor time over SECONDS, all threads, from "
                         "/proc/PID/task/*/schedstat, as a fraction of one core: cpu_fraction F");
  cpu->add_option("SECONDS", seconds, "how long to watch")->required()->check(CLI::Range(1, 3600));
  CLI::App* latency = app.add_subcommand(
      "latency",
      "clicks into the entry field, presses a letter key PRESSES times MS apart through XTest and "
      "prints the median time from each press to the window's next XDamage report: latency_ms M "
      "min A max B presses N");
  latency->add_option("PRESSES", presses, "how many presses")
      ->required()
      ->check(CLI::Range(1, 10000));
  latency->add_option("MS", interval_ms, "milliseconds from one press to the next")
      ->required()
      ->check(CLI::Range(1, 60000));
  CLI::App* startup = app.add_subcommand(
      "startup",
      "on an X server where nothing else makes windows, starts the program RUNS times and prints "
      "the median time from its start to the last change of its window's content before the "
      "content settled, when its first picture was fully shown: startup_ms M min A max B runs N");
  startup->add_option("RUNS", runs, "how many starts")->required()->check(CLI::Range(1, 1000));
  for (CLI::App* mode : {cpu, latency, startup}) {
    mode->add_option("PROGRAM", command, "the program to measure, a full path, and its arguments")
        ->required();
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error);
  }
  std::vector<char*> program;
  for (std::string& word : command) {
    program.push_back(word.data());
  }
  program.push_back(nullptr);

  Probe probe;
  probe.display = XOpenDisplay(nullptr);
  if (!probe.display) {
    Fail("cannot open the X display");
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0, damage_error = 0;
  if (!XTestQueryExtension(probe.display, &event_base, &error_base, &major, &minor)) {
    Fail("the X server has no XTEST");
  }
  if (!XDamageQueryExtension(probe.display, &probe.damage_event, &damage_error)) {
    Fail("the X server has no DAMAGE");
  }

  if (startup->parsed()) {
    XSetErrorHandler(IgnoreErrors);
    std::vector<double> times_ms;
    for (long run = 0; run < runs; ++run) {
      Probe started;
      started.display = probe.display;
      started.damage_event = probe.damage_event;
      times_ms.push_back(started.StartUp(program.data(), dir));
      started.display = nullptr;  // shared with `probe`, which closes it
    }
    std::sort(times_ms.begin(), times_ms.end());
    const size_t n = times_ms.size();
    const double median = n % 2 ? times_ms[n / 2] : (times_ms[n / 2 - 1] + times_ms[n / 2]) / 2;
    std::printf("startup_ms %.3f min %.3f max %.3f runs %zu\n", median, times_ms.front(),
                times_ms.back(), n);
    return 0;
  }

  probe.Start(program.data(), dir);

  const auto give_up = Clock::now() + kPatience;
  while (!(probe.window = probe.FindWindow(DefaultRootWindow(probe.display), 2))) {
    if (Clock::now() > give_up || waitpid(probe.pid, nullptr, WNOHANG) != 0) {
      Fail("the program showed no window");
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  probe.damage = XDamageCreate(probe.display, probe.window, XDamageReportNonEmpty);
  probe.WaitUntilSettled();

  if (cpu->parsed()) {
    const long before = CpuNanoseconds(probe.pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const long after = CpuNanoseconds(probe.pid);
    std::printf("cpu_fraction %.6f\n",
                static_cast<double>(after - before) / (static_cast<double>(seconds) * 1e9));
    return 0;
  }

  // Into the field: the entry begins, the box is redrawn with the cursor.
  const auto [field_x, field_y] = probe.WindowPoint(kFieldX, kFieldY);
  int root_x = 0, root_y = 0;
  Window child = 0;
  XTranslateCoordinates(probe.display, probe.window, DefaultRootWindow(probe.display), field_x,
                        field_y, &root_x, &root_y, &child);
  XTestFakeMotionEvent(probe.display, -1, root_x, root_y, CurrentTime);
  XTestFakeButtonEvent(probe.display, 1, True, CurrentTime);
  XFlush(probe.display);
  std::this_thread::sleep_for(milliseconds(50));
  XTestFakeButtonEvent(probe.display, 1, False, CurrentTime);
  XFlush(probe.display);
  probe.WaitUntilSettled();

  const milliseconds interval(interval_ms);
  const KeyCode key = XKeysymToKeycode(probe.display, XK_a);
  std::vector<double> latencies_ms;
  for (long i = 0; i < presses; ++i) {
    while (probe.NextDamage(Clock::now())) {
    }
    const auto pressed = Clock::now();
    XTestFakeKeyEvent(probe.display, key, True, CurrentTime);
    XFlush(probe.display);
    if (!probe.NextDamage(pressed + milliseconds(1000))) {
      Fail("press " + std::to_string(i + 1) + " changed nothing within a second");
    }
    latencies_ms.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
    XTestFakeKeyEvent(probe.display, key, False, CurrentTime);
    XFlush(probe.display);
    std::this_thread::sleep_until(pressed + interval);
  }
  std::sort(latencies_ms.begin(), latencies_ms.end());
  const size_t n = latencies_ms.size();
  const double median =
      n % 2 ? latencies_ms[n / 2] : (latencies_ms[n / 2 - 1] + latencies_ms[n / 2]) / 2;
  std::printf("latency_ms %.3f min %.3f max %.3f presses %zu\n", median, latencies_ms.front(),
              latencies_ms.back(), n);
  return 0;
}
