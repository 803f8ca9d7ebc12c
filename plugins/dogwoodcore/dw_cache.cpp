// The dogwood driver's cache of the debug-port block (registers 61-80),
// read once per stop, and the program counter derived from it.
//
// The pc of a stopped core is not a register the debug port shows: it
// follows from the pipeline's addresses.  When the executed and decoded
// addresses differ, the core stopped with an executed instruction in the
// pipeline and the pc is that one's address; otherwise the last change of
// flow in the trace buffer, when new, gives it (the instruction there plus
// its length); otherwise the executed address, one back unless the fetch
// address agrees with it.
#include "plugins/dogwoodcore/dogwood.h"

namespace dogwood {

relay_status dw_cache_reload(module_state &m)
{
    m.last_trace = m.cache[pos_trace_newest];
    for (uint32_t p = 0; p < port_positions; p++) {
        if (relay_status r = dw_emport_read(m, p, &m.cache[p])) {
            m.invalid = 1;
            return r;
        }
    }
    m.invalid = 0;
    m.pc_written = false;
    return relay_ok;
}

relay_status dw_compute_pc(module_state &m, uint32_t *pc)
{
    if (m.pc_written) {
        *pc = m.pending_pc;
        return relay_ok;
    }
    uint32_t executed = m.cache[pos_opabex];
    if (executed != m.cache[pos_opabdr]) {
        *pc = executed;
        return relay_ok;
    }
    uint32_t flow = m.cache[pos_trace_newest];
    if (flow != m.last_trace && !(flow & 0x10000)) {
        uint8_t bytes[3] = {};
        if (relay_status r = dw_mem_read(m, cdrv_space_p, flow, 1, 3, bytes))
            return r;
        uint32_t word = uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | bytes[2];
        *pc = flow + cdrv_insn_words(word, cdrv_insn_length_table);
        return relay_ok;
    }
    *pc = executed != m.cache[pos_opabfr] ? (executed - 1) & 0xFFFF : executed;
    return relay_ok;
}

}  // namespace dogwood
