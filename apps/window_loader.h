// Where shortcut-wizard finds the window's module, and the run of the window through it.
#pragma once

// Loads the window's module and runs the window through it; returns its exit status. Without a
// variable that names a display nothing is loaded. A module that cannot be loaded (missing, SDL2
// missing, or in a place that someone other than root or the user may write) is said in one line
// on stderr, and the status is that of a missing display: the window cannot be shown either way.
// `folder_given` says that the program has changed into the folder given with -C; `choose_list`
// opens the list page first even when a folder is remembered.
int RunWindowFromModule(const char* program, bool folder_given, bool choose_list = false);
