// FIXME: placeholder until the list file lands.
#include "wizard/desktop_list.h"

#include "platform/files.h"
#include "platform/program_end.h"

void WriteShortcut(platform::Machine& machine) {
  platform::OpenFile(machine, "desktop", 1, platform::kInputMode);
  platform::EndProgram(machine);
}
