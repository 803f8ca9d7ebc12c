// The call stack the windows read, from the C debugger's frame list of the
// current device; without C information there is no frame, and the views
// follow the device's pc.
#include "gui/gui_cdb_frames.h"

#include "cdb/cdb_frame.h"
#include "cdb/sym_lookup.h"

namespace {

const cdb_frame *selected() { return cdb_selected_frame(); }

const cdb_frame *innermost() { return cdb_innermost_frame(); }

const char *text(const cdb_frame *f) { return f && f->text ? f->text : ""; }

const cdb_frame *outer(const cdb_frame *f) { return f ? f->outer : nullptr; }

} // namespace

const gui_frame_source gui_cdb_frame_source = {
    .view_pc = sym_view_pc,
    .build_backtrace = cdb_build_backtrace,
    .selected = selected,
    .innermost = innermost,
    .text = text,
    .outer = outer,
};

const gui_frame_source *gui_frames = &gui_cdb_frame_source;
