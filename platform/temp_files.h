// Files that exist only while an output is being made: the temporary file
// that a save renames over its target when it is complete, and a state
// file's side file until the state file itself is in place.  When SIGTERM
// or SIGHUP ends the program in the middle of such an output, these files
// are removed first, so that no partial file is left behind; then the
// signal takes its earlier action.
#pragma once

// Notes a path to remove on those signals: the slot to forget it by, or -1
// when every slot is taken (the file is then not removed).
int plat_temp_note(const char *path);
// Forgets a noted path (slot -1: nothing).
void plat_temp_forget(int slot);
// Installs the handlers of SIGTERM and SIGHUP (once; later calls do
// nothing).  A program calls it at its start.
void plat_temp_install_cleanup();
