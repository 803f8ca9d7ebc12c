// A device's register cache: the 34 debug-port registers and the program's
// status register, read once per stop, and the program counter derived from
// the pipeline and trace registers in it.
#include "plugins/cedarcore/cedar.h"

namespace cedar {

relay_status cdrv_cache_refresh(cdrv_device &d)
{
    if (!d.cache_invalid)
        return relay_ok;
    // Read into a copy: a refresh that fails leaves the cache, the saved
    // trace entry and the saved sr as they were, so a later refresh still
    // compares the trace buffer with the entry of the last complete one.
    uint32_t cache[port_positions];
    if (relay_status r = cdrv_need_debug())
        return r;
    for (uint32_t p = 0; p < port_positions; p++) {
        if (relay_status r = cdrv_need_debug())
            return r;
        if (relay_status r = cdrv_emport_read(p, &cache[p]))
            return r;
    }
    uint32_t sr;
    if (relay_status r = cdrv_save_sr(&sr))
        return r;
    d.last_trace = d.cache[pos_trace_newest];
    for (uint32_t p = 0; p < port_positions; p++)
        d.cache[p] = cache[p];
    d.saved_sr = sr;
    d.cache_invalid = false;
    return relay_ok;
}

// The debugger's accesses run with sr bits 13 and 17 clear; the saved copy
// keeps the program's value for go and step to restore.
relay_status cdrv_save_sr(uint32_t *saved)
{
    uint32_t v;
    if (relay_status r = cdrv_core_read(reg_sr, &v))
        return r;
    *saved = v;
    if (v & sr_bit13) {
        if (relay_status r = cdrv_exec(insn_clear_sr13))
            return r;
        if (relay_status r = cdrv_core_read(reg_sr, &v))
            return r;
        *saved = v | sr_bit13;
    }
    if (v & sr_bit17)
        return cdrv_exec(insn_clear_sr17);
    return relay_ok;
}

// The address the core resumes at.  The pipeline registers tell it while
// the executed and decoded addresses differ; otherwise a new trace entry (a
// change of flow since the last stop) points at the instruction last
// executed, and the pc follows it by that instruction's length.
relay_status cdrv_compute_pc(uint32_t device, cdrv_device &d, uint32_t *pc)
{
    if (d.pc_written) {
        *pc = d.pending_pc;
        return relay_ok;
    }
    uint32_t opabex = d.cache[pos_opabex];
    if (opabex != d.cache[pos_opabdr]) {
        *pc = opabex;
        return relay_ok;
    }
    uint32_t t = d.cache[pos_trace_newest];
    if (t == d.last_trace || (t & 1u << 24)) {
        *pc = opabex == d.cache[pos_opabfr] ? opabex : (opabex - 1) & word_mask;
        return relay_ok;
    }
    uint8_t b[3];
    if (cdrv_read_memory(device, cdrv_space_p, 3, t, 3, b) != relay_ok)
        return relay_core_not_responding;
    uint32_t word = uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2];
    *pc = (t + cdrv_insn_words(word, cdrv_pattern.rows)) & word_mask;
    return relay_ok;
}

}  // namespace cedar
