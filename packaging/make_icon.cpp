// make-icon: draws the wizard's 48x48 icon with its own drawing operations on the headless screen,
// a page in miniature (window, title bar, a field with a command line being typed, a separator and
// a button), and saves it as a PNG. Run at build time.
#include <iostream>

#include "platform/headless/headless_host.h"
#include "platform/headless/png_writer.h"
#include "platform/program_end.h"
#include "platform/screen/display.h"
#include "platform/screen/palette.h"
#include "toolkit/field.h"
#include "toolkit/shapes.h"
#include "toolkit/window.h"

using toolkit::ContinueSolidLine;
using toolkit::DrawFieldBox;
using toolkit::DrawSolid;
using toolkit::DrawWindow;
using toolkit::RedrawFieldText;

using namespace platform;

namespace {

constexpr int kSize = 48;

// The push button's bevel at a size the icon has room for: face, two-pixel highlight on the top
// and left, two-pixel shadow on the bottom and right.
void DrawSmallButton(Machine& machine, int x1, int y1, int x2, int y2) {
  DrawSolid(machine, x1, y1, x2, y2, kLightGrey, kFilled);
  DrawSolid(machine, x1, y1, x2, y1 + 1, kWhite, kFilled);
  DrawSolid(machine, x1, y1, x1 + 1, y2, kWhite, kFilled);
  DrawSolid(machine, x1, y2, x2, y2, kDarkGrey, kLine);
  ContinueSolidLine(machine, x2, y1, kDarkGrey);
  DrawSolid(machine, x1 + 1, y2 - 1, x2 - 1, y2 - 1, kDarkGrey, kLine);
  ContinueSolidLine(machine, x2 - 1, y1 + 1, kDarkGrey);
}

void DrawIcon(Machine& machine) {
  SetGraphicsMode(machine);
  DrawWindow(machine, kLightGrey, 0, 0, kSize - 1, kSize - 1, "", kWhite);
  DrawFieldBox(machine, 4, 20, 5);
  RedrawFieldText(machine, 4, 20, 5, "C:", true);
  DrawSolid(machine, 4, 36, kSize - 5, 36, kDarkGrey, kLine);
  DrawSolid(machine, 4, 37, kSize - 5, 37, kWhite, kLine);
  DrawSmallButton(machine, 24, 39, kSize - 5, 44);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make-icon OUTPUT.png\n";
    return 2;
  }
  headless::HeadlessHost host({}, {});
  Machine machine(host);
  try {
    DrawIcon(machine);
  } catch (const ProgramEnd& end) {
    std::cerr << "make-icon: the drawing failed with error " << end.error << '\n';
    return 1;
  }
  std::string error;
  if (!headless::WritePngArea(argv[1], machine.display.surface, Rect{0, 0, kSize - 1, kSize - 1},
                              error)) {
    std::cerr << "make-icon: " << error << '\n';
    return 1;
  }
  return 0;
}
