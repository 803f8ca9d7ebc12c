// What the Source and Calls windows read of the C debugger's call stack:
// the selected frame's pc and the frame list of the current device.  The
// windows go through this record so that their tests can show them a
// call stack of their own.
#pragma once

#include <cstdint>

struct cdb_frame;

struct gui_frame_source {
    // The pc the views follow: the selected frame's, else the device's.
    uint32_t (*view_pc)();
    // Rebuilds the current device's frame list (innermost selected).
    void (*build_backtrace)();
    // The selected and the innermost frame; null when none.
    const cdb_frame *(*selected)();
    const cdb_frame *(*innermost)();
    // A frame's text and the next outer frame (null after the outermost).
    const char *(*text)(const cdb_frame *frame);
    const cdb_frame *(*outer)(const cdb_frame *frame);
};

// The C debugger's own (the default).
extern const gui_frame_source gui_cdb_frame_source;
// The record in use; never null.
extern const gui_frame_source *gui_frames;
