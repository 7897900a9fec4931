// shortcut-wizard: adds one shortcut to the list file "desktop" in the current directory, in a
// window. It takes no arguments.
#include "platform/sdl/sdl_host.h"
#include "wizard/startup.h"

int main() {
  platform::sdl::SdlHost host;
  return RunWizard(host);
}
