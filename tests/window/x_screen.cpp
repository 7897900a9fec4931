#include "x_screen.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <thread>

XScreen::XScreen(const std::string& display_name) {
  display_ = XOpenDisplay(display_name.c_str());
  int event_base = 0, error_base = 0, major = 6, minor = 0;
  if (display_ && XFixesQueryExtension(display_, &event_base, &error_base)) {
    XFixesQueryVersion(display_, &major, &minor);
  }
}

XScreen::~XScreen() {
  if (display_ && own_window_) {
    XDestroyWindow(display_, own_window_);
  }
  if (display_) {
    XCloseDisplay(display_);
  }
}

int XScreen::Width() const {
  return DisplayWidth(display_, DefaultScreen(display_));
}
int XScreen::Height() const {
  return DisplayHeight(display_, DefaultScreen(display_));
}

namespace {

std::optional<pid_t> PidOf(Display* display, Window window) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  if (pid_atom == None) {
    return std::nullopt;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<pid_t> pid;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data && count == 1 && format == 32) {
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) {
    XFree(data);
  }
  return pid;
}

}  // namespace

std::optional<Window> XScreen::FindShownWindow(pid_t pid, Deadline deadline) {
  return FindShown([&](Window window) { return PidOf(display_, window) == pid; }, deadline);
}

std::optional<Window> XScreen::FindShownWindowNamed(const std::string& name, Deadline deadline) {
  return FindShown(
      [&](Window window) {
        // Whatever its encoding (SDL's message box names itself in UTF-8).
        XTextProperty text{};
        const bool named =
            XGetWMName(display_, window, &text) && text.value != nullptr &&
            std::string(reinterpret_cast<const char*>(text.value), text.nitems) == name;
        if (text.value) {
          XFree(text.value);
        }
        return named;
      },
      deadline);
}

// Depth first: under a window manager the program's window is a child of the manager's frame.
std::optional<Window> XScreen::FindShown(const std::function<bool(Window)>& wanted,
                                         Deadline deadline) {
  const auto search = [&](auto& self, Window parent) -> std::optional<Window> {
    Window root = 0, grandparent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<Window> found;
    if (!XQueryTree(display_, parent, &root, &grandparent, &children, &count)) {
      return found;
    }
    for (unsigned int i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (wanted(children[i]) && XGetWindowAttributes(display_, children[i], &attributes) &&
          attributes.map_state == IsViewable) {
        found = children[i];
      } else {
        found = self(self, children[i]);
      }
    }
    if (children) {
      XFree(children);
    }
    return found;
  };
  for (;;) {
    const std::optional<Window> found = search(search, DefaultRootWindow(display_));
    if (found || std::chrono::steady_clock::now() > deadline) {
      return found;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool XScreen::WindowManagerRunning() {
  const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW,
                         &type, &format, &count, &after, &data) == Success &&
      count == 1;
  if (data) {
    XFree(data);
  }
  return found;
}

WindowPlace XScreen::Place(Window window) {
  XWindowAttributes attributes;
  WindowPlace place;
  if (!XGetWindowAttributes(display_, window, &attributes)) {
    return place;
  }
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &place.x, &place.y,
                        &child);
  place.width = attributes.width;
  place.height = attributes.height;
  return place;
}

RgbPicture XScreen::Grab(const WindowPlace& area) {
  RgbPicture picture{area.width, area.height, {}};
  picture.rgb.resize(static_cast<size_t>(area.width) * area.height * 3);
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.x, area.y,
                            static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                            AllPlanes, ZPixmap);
  if (!image) {
    return RgbPicture{};
  }
  // A 24-bit TrueColor screen: eight bits per channel at the masks' places.
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const auto channel = [&](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
          mask >>= 1;
          ++shift;
        }
        return static_cast<uint32_t>((pixel >> shift) & 0xFF);
      };
      picture.Set(x, y,
                  (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) |
                      channel(image->blue_mask));
    }
  }
  XDestroyImage(image);
  return picture;
}

PointerShape XScreen::Cursor() {
  PointerShape shape;
  XFixesCursorImage* image = XFixesGetCursorImage(display_);
  if (!image) {
    return shape;
  }
  shape.width = image->width;
  shape.height = image->height;
  shape.hot_x = image->xhot;
  shape.hot_y = image->yhot;
  for (int i = 0; i < image->width * image->height; ++i) {
    shape.argb.push_back(static_cast<uint32_t>(image->pixels[i]));
  }
  XFree(image);
  return shape;
}

void XScreen::SendDeleteWindow(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

void XScreen::FocusAWindowOfItsOwn() {
  own_window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 40, 40, 0, 0, 0);
  XSelectInput(display_, own_window_, StructureNotifyMask);
  XMapRaised(display_, own_window_);
  XEvent event;
  do {
    XNextEvent(display_, &event);
  } while (event.type != MapNotify);
  XSetInputFocus(display_, own_window_, RevertToParent, CurrentTime);
  XSync(display_, False);
}
