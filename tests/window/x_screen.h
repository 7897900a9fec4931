// The test's own connection to the X server: finding the wizard's window, reading the screen and
// the pointer's shape, and closing the window as a window manager's close button would.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "picture.h"

struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;  // on the root window
};

struct PointerShape {
  int width = 0, height = 0, hot_x = 0, hot_y = 0;
  std::vector<uint32_t> argb;  // premultiplied, as the X server keeps it
};

class XScreen {
 public:
  explicit XScreen(const std::string& display_name);
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;
  ~XScreen();

  bool Connected() const { return display_ != nullptr; }
  int Width() const;
  int Height() const;

  // The top-level window that the process shows, once it is mapped.
  std::optional<Window> FindShownWindow(pid_t pid, Deadline deadline);
  // A shown window with this name (WM_NAME), of any process: a message box, say.
  std::optional<Window> FindShownWindowNamed(const std::string& name, Deadline deadline);
  WindowPlace Place(Window window);
  // Whether a window manager has announced itself on the root window.
  bool WindowManagerRunning();
  // The screen's pixels in the rectangle.
  RgbPicture Grab(const WindowPlace& area);
  // The cursor shape the server shows now (XFixes).
  PointerShape Cursor();
  // A WM_DELETE_WINDOW message, as a window manager sends it for the close button.
  void SendDeleteWindow(Window window);
  // Shows a small window of the test's own in the screen's top left corner and gives it the
  // keyboard focus, as clicking another program would.
  void FocusAWindowOfItsOwn();

 private:
  // Depth first, the first shown window that is wanted.
  std::optional<Window> FindShown(const std::function<bool(Window)>& wanted, Deadline deadline);

  Display* display_ = nullptr;
  Window own_window_ = 0;
};
