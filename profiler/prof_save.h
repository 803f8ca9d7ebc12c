// A session's profiles in the side file of its state file: `save s` writes
// every profiling device's profile into a new file beside the state file,
// and `load s` reads them back into the devices it made, so that they go
// on counting and are reported as if the session had not stopped.
#pragma once

#include <cstdint>
#include <string>

struct prof_block;

// The hooks the state file calls when the profiler is present.
struct prof_interface {
    // Writes the profiles of the devices first..last into a new side file
    // beside the state file; `name` gets the side file's name (empty when
    // no device profiles).  Returns 0, or 1 when the file could not be
    // written (then nothing is left behind).
    int (*state_save)(const char *state_path, int first, int last, std::string *name);
    // Removes a side file written for a state file that was not completed.
    void (*state_discard)(const char *state_path, const char *name);
    // Reads the side file named in a state file (relative to it) into the
    // devices it names.  A damaged entry leaves its device without a
    // profile, with a message.
    void (*state_restore)(const char *state_path, const char *name);
};
extern const prof_interface prof_state_hooks;

// One entry of the side file, and the file's header.
std::string prof_save_entry(int dev, const prof_block &p);
std::string prof_save_header(uint32_t entries);
// Reads a side file image and installs every entry it accepts; the number
// of entries refused (the whole file counts one when its header is bad).
int prof_restore_image(const uint8_t *bytes, size_t size);
