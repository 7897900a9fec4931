// Everything one run of the program owns: the machine it runs on and its global strings. A fresh
// Machine for every run lets one process run the wizard many times over.
#pragma once

#include "platform/files/file_system.h"
#include "platform/files/file_table.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/memory_window.h"
#include "platform/mouse_driver.h"
#include "platform/screen/display.h"
#include "platform/shared_strings.h"
#include "platform/tone.h"

namespace platform {

struct Machine {
  explicit Machine(Host& run_host, FileSystem& file_system = PosixFileSystem())
      : host(run_host), fs(file_system) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  FileSystem& fs;
  Display display;
  MemoryWindow memory;
  MouseDriver mouse;
  KeyboardQueue keyboard;
  ToneState tone;
  FileTable files;
  SharedStrings shared;
};

}  // namespace platform
