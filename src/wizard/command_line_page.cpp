#include "platform/program_end.h"
#include "wizard/page.h"
#include "wizard/pages.h"

void CommandLinePage(platform::Machine& machine) {
  const PageLayout layout{
      .title = "Create Shortcut",
      .lines = {"Type the location and name of the item", "you want to create a shortcut for.",
                "Command Line:"},
      .field_y = 180,
      .box_cells = 38,
      .hit_width = 304,
      .edit_width = 38,
      .max_length = 100,
      .forward_caption = "Next >",
  };
  DrawPage(machine, layout);
  RunPageLoop(machine, layout, machine.shared.commandLine, [&] { NamePage(machine); });
}
