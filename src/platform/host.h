// What a backend supplies: everything that differs between a person's desktop and a scripted test.
// Everything whose behaviour is fixed (drawing, the mouse driver's state, the key queue, the tone's
// waiting rule, the error report) lives above this interface and is shared by both backends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct Machine;

enum class Request {
  kMouseStatus,
  kKeyboardPoll,
};

class Host {
 public:
  virtual ~Host() = default;

  // Switches to the 640x480, 16-colour screen. When there is no display it writes the host's reason
  // to stderr and returns false; the caller then ends the program with "Illegal function call".
  virtual bool EnterGraphicsMode() = 0;
  // Returns to the screen the program started with. Called once at the end of a run, and only when
  // EnterGraphicsMode succeeded.
  virtual void LeaveGraphicsMode(Machine& machine) = 0;

  // Runs before every mouse status request and every keyboard poll. Makes every drawing so far
  // visible, then takes new input: keys into machine.keyboard, and before a status request the
  // pointer and buttons as they are now into machine.mouse.state. When nothing is new and
  // nothing is left to show it may block until the next input (with a timeout). It may end the
  // program by throwing ProgramEnd (window closed, script used up).
  virtual void BeforeRequest(Machine& machine, Request request) = 0;

  // Milliseconds since the run began: the real clock, or the replay's virtual one.
  virtual uint64_t NowMs() = 0;
  // Returns once NowMs() >= ms: sleeps on a real clock, moves a virtual one forward.
  virtual void WaitUntilMs(uint64_t ms) = 0;

  // Starts a tone in the background and returns at once; it stops by itself after its duration.
  // duration_ticks is in clock ticks of 65536 / 1193180 s.
  virtual void StartTone(int frequency_hz, float duration_ticks) = 0;
  // Silences the tone now, if one is sounding, and returns at once. Called when a run ends, so
  // it must be safe with no tone started.
  virtual void StopTone() = 0;

  // The driver's show/hide counter reached 0 (visible) or left it: only these changes are
  // passed on, so two calls in a row never have the same argument. The host shows or hides
  // its pointer; the driver's position and buttons are unchanged.
  virtual void SetPointerVisible(bool visible) = 0;

  // The run-time error report: shows its bytes where the host has a console, or writes them to
  // the host's report stream. The programs name the error on stderr themselves.
  virtual void WriteReport(std::string_view bytes) = 0;
  // Whether the report should wait for a key, and that wait: a short pause, every key typed so far
  // dropped (machine.keyboard included), then one key awaited and not echoed.
  virtual bool IsConsole() = 0;
  virtual void WaitForAnyKey(Machine& machine) = 0;

  // One line of the event trace; most hosts drop it. A host that keeps it writes "MS EVENT", MS
  // its NowMs(), one line per event, one of:
  //   show N, hide N        the driver's show/hide counter, N its value after the call
  //   tone HZ TICKS         a tone started (TICKS as %g)
  //   key B...              a key taken by a poll, its one or two bytes in decimal
  //   shot NAME             the headless host's picture saved as NAME
  //   stuck WHAT            the headless host ends a run that cannot end; WHAT is what was left
  //   end normal | end error N | end BY
  //                         the run's last line: the program ended, a run-time error N, or the
  //                         host ended it (BY its word, "script" for the headless host)
  virtual void Trace(std::string_view event) { (void)event; }
};

}  // namespace platform
