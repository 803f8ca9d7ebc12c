// Services of the C debugger that the debug-information tables, the
// lookups and the views use.
#pragma once

#include <cstdint>

// The pc of the selected C frame, or the device's pc without frames.
uint32_t cdb_view_pc();
// The ".file" symbol named before "@" in the text (the selected frame's
// file without one); -1 when none.
int cdb_find_file_symbol(const char *text);
// The function symbol of that name visible in the file's scope; -1 none.
int cdb_find_function_in_file(const char *name, int file);
// Fixes the memory space of C data (for load files without a C memory
// model).
void cdb_set_data_space_code(int32_t code);
// The `init` operation of the current device type's C frame operations.
void cdb_frame_ops_init();
// Frees the current device's C stack-offset tables.
void cdb_frm_free_tables();
