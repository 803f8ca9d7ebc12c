// Tables shared by the files of the core support records.
#pragma once

#include "kernel/core_support.h"

extern const help_topic core_topics_a[5];
extern const help_topic core_topics_b[5];
extern const help_topic core_topics_c[5];
extern const help_topic core_topics_d[5];
extern const help_topic core_topics_e[6];
extern const help_topic core_topics_d_paged[6];  // list D with the paging topic

// The generated topic "stack_ext": the values held in the stack extension
// of the current device.  Null-ended lines in static storage.
const char *const *core_show_stack_ext();

// The C debugger's stack-frame operations, installed by the C debugger.
extern const cdb_frame_ops *core_cdb_frame_ops;
