// Stand-ins for the I/O-file and profiler services of pipe_mem_links.h:
// no file is bound and nothing is profiled.
#include "pipeline/pipe_mem_links.h"

void iof_put_mem_write(int, uint32_t, uint32_t) {}
void iof_put_port(int, const uint32_t *, int) {}
int iof_get_mem(int, uint32_t, uint32_t *) {
    return 0;
}
int iof_get_port(int, uint32_t *) {
    return 0;
}
void iof_put_history(int) {}
int iof_put_pipe_event(const char *) {
    return 0;
}

int prof_enabled = 0;
void prof_record_data_access(int32_t, uint32_t, uint32_t, int, int) {}
