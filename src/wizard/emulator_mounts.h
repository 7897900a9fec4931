// Which host folders DOS emulators mount as drives, read from their configuration files in their
// default places: where a DOS desktop shell's list most likely lies on this machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wizard {

// The folders a search starts from: the home folder and the XDG configuration folder.
struct SearchHome {
  std::string home;
  std::string config_home;
};

// The home and configuration folder by the rules the remembered folder's file follows.
SearchHome SearchHomeFromEnvironment();

// The host folders of the `mount` commands in the [autoexec] section of one configuration file's
// text, in their order: `mount c /dos`, `MOUNT D "/my games" -t dir`, `@mount e ~/dos`. A leading
// `~` is the home. Relative paths are left out (the emulator resolves them against a working
// folder that cannot be known here), and so are mounts of CD-ROMs and images, unmounts (-u) and
// every other command.
std::vector<std::string> AutoexecMounts(std::string_view configuration, const std::string& home);

// The folders the DOSBox family mounts (every .conf file of its configuration folders) and
// dosemu's drive C, each once and in that order, whether or not it exists. Each folder holds at
// most a few dozen configuration files, each read up to its first megabyte.
std::vector<std::string> EmulatorMountedFolders(const SearchHome& home);

}  // namespace wizard
