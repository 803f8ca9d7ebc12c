// Stand-ins for the profiler services of pipe_mem_links.h: nothing is
// profiled.
#include "pipeline/pipe_mem_links.h"

int prof_enabled = 0;
void prof_record_data_access(int32_t, uint32_t, uint32_t, int, int) {}
