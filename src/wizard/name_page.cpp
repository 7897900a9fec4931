#include "platform/program_end.h"
#include "wizard/page.h"
#include "wizard/pages.h"
#include "wizard/texts.h"

namespace wizard {

PageLayout NamePageLayout() {
  // EditField widens the 10-cell field to the 12 cells drawn here.
  return {
      .title = "Name for the shortcut",
      .lines = {{130, "Please select a name for the shortcut:"}},
      .field_y = 150,
      .box_cells = 12,
      .hit_width = 80,
      .edit_width = 10,
      .max_length = 10,
      .forward_caption = "Next >",
  };
}

void NamePage(platform::Machine& machine) {
  const PageLayout layout = NamePageLayout();
  DrawPage(machine, layout);
  RunPageLoop(machine, layout, TextOf(machine, WizardText::kShortcutName),
              [&] { IconPage(machine); });
  // Escape: the page reads keys like the others, so that keys typed while it waits never leak
  // into a later field, and Escape ends the wizard here too.
  platform::EndProgram(machine);
}

}  // namespace wizard
