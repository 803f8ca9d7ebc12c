// The stack adjustment at an address: how far the epilogue code there is
// about to move the stack pointer, so that a pointer read while the pops
// are under way still gives the activation's own value.
//
//   one pop word, up to three times in a row     -1, -2, -3
//   the frame removal (immediate, 0, removal)    minus the immediate
//                                                (16-bit: plus the signed
//                                                size it carries)
//
// Only code before the function's epilogue end is looked at.
#include "cdb/cdb_core_frames.h"
#include "cdb/cdb_sym_table.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_util.h"

int32_t cdb_stack_adjust(uint32_t address) {
    const cdb_core_frame_row *row = cdb_core_frames_of(cdb_params.core_id);
    cdb_code code;
    if (!row || !row->adjust || !cdb_code_at(address, false, &code)) return 0;
    const int32_t ef = cdb_function_ef(code.function);
    if (ef < 0) return 0;
    const uint32_t epilogue_end = cdb_current_table().e[ef].value;
    if (address >= epilogue_end) return 0;
    const cdb_adjust_family &f = *row->adjust;
    uint32_t w = 0;
    if (!code.word(address, &w)) return 0;
    if (w == f.pop) {
        int32_t pops = 1;
        uint32_t next = 0;
        while (pops < 3 && address + uint32_t(pops) < epilogue_end && code.word(address + uint32_t(pops), &next) &&
               next == f.pop)
            pops++;
        return code.failed ? 0 : -pops;
    }
    const cdb_imm_match m = cdb_match_imm(code, f.frame, address, w);
    if (code.failed || m.result != cdb_imm_match::matched) return 0;
    return f.add_immediate ? m.immediate : -m.immediate;
}
