// Draws the first page twice; under callgrind with --toggle-collect=CountedPageDraw only the
// second draw, over the page already on the surface, is counted: the machine-independent figure.
#include "platform/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/screen/display.h"
#include "wizard/pages.h"
#include "wizard/startup.h"

#include <memory>

using wizard::CommandLinePageLayout;

using wizard::BuildMouseRoutine;
using wizard::DrawPage;
using wizard::PageLayout;

// Kept out of line and unmangled so that callgrind can name it.
extern "C" __attribute__((noinline)) void CountedPageDraw(platform::Machine* machine,
                                                          const PageLayout* layout) {
  DrawPage(*machine, *layout);
}

int main() {
  platform::headless::HeadlessHost host({}, {});
  const auto machine = std::make_unique<platform::Machine>(host);
  machine->shared.mouseRoutine = BuildMouseRoutine();
  platform::SetGraphicsMode(*machine);
  const PageLayout layout = CommandLinePageLayout();
  DrawPage(*machine, layout);
  CountedPageDraw(machine.get(), &layout);
  return machine->display.surface.At(101, 101) == 15 ? 0 : 1;
}
