// Breakpoints on the chip: planting the debug instructions and
// programming the debug port's breakpoint unit before a run, taking them
// off after a stop, the temporary breakpoint of the run-to-address
// commands, the host-I/O pair, and stepping off a planted word that the
// device stands on.
//
// Removal restores a word only while it still holds the planted opcode,
// so a word that the program overwrote is left alone; and it walks the
// records in the reverse of the planting order, so that two records on one
// address (sharing a word, or one planted over the other's opcode) hand the
// word back to the program's own value.
#include <cstdio>
#include <vector>

#include "asm/dis.h"
#include "fe/fe_output.h"
#include "hwtarget/hw_brk.h"
#include "hwtarget/hw_kernel.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"
#include "kernel/mem_space.h"

namespace {

int read_p(int device, uint32_t addr, uint32_t count, uint32_t *words) {
    return dev_mem_read_block(device, space_p, addr, count, words) ? 0 : -1;
}

int write_p(int device, uint32_t addr, uint32_t word) {
    uint32_t w[2] = {word & 0xFFFFFF, 0};
    return dev_mem_write(device, space_p, addr, w) ? 0 : -1;
}

// The three words at the address decode as an instruction.
int decodes(int device, uint32_t addr, uint32_t *first) {
    uint32_t words[3] = {};
    if (read_p(device, addr, 3, words) < 0) return -1;
    char text[128];
    if (dis_disassemble(words, text, 0, 0, nullptr) == 0) return -1;
    *first = words[0];
    return 0;
}

// Writes the opcode and reads it back.
int plant(int device, uint32_t addr, uint32_t opcode) {
    uint32_t back = 0;
    if (write_p(device, addr, opcode) < 0 || read_p(device, addr, 1, &back) < 0) return -1;
    return (back & 0xFFFFFF) == (opcode & 0xFFFFFF) ? 0 : -1;
}

// Puts the saved word back while the opcode is still there.
int restore(int device, uint32_t addr, uint32_t opcode, uint32_t saved) {
    uint32_t now = 0;
    if (read_p(device, addr, 1, &now) < 0) return -1;
    if ((now & 0xFFFFFF) != (opcode & 0xFFFFFF)) return 0;
    return write_p(device, addr, saved);
}

int install_sw(int device, hw_debug_ext *e, hw_brk_point *bp) {
    if (bp->remaining == 0) bp->remaining = bp->count;
    uint32_t first = 0;
    if (decodes(device, bp->addr1, &first) < 0) return -1;
    if (first == bp->debug_insn)
        for (const hw_brk_point *o = e->brk_list; o; o = o->next)
            if (o != bp && o->enabled && hw_kind_is_planted(o->kind) && o->addr1 == bp->addr1) {
                bp->saved_word = o->saved_word;
                return 0;
            }
    bp->saved_word = first;
    return plant(device, bp->addr1, bp->debug_insn);
}

int install_hw(int device, hw_brk_point *bp) {
    uint32_t oscr = 0;
    if (!hw_reg_get(device, "oscr", "ocr", &oscr)) return -1;
    uint32_t counter = 1;
    if (!bp->cond[0]) {
        counter = uint32_t(bp->count - 1);
        bp->remaining = 0; // the chip counts
    }
    uint32_t obcr = ((bp->kind >> 8) & 0xFF) | uint32_t(bp->relation2) << 8 |
                    uint32_t(bp->combination) << 10;
    bool ok = hw_reg_set(device, "omlr0", nullptr, bp->addr1) &&
              hw_reg_set(device, "omlr1", nullptr, bp->addr2 ? bp->addr2 : bp->addr1) &&
              hw_reg_set(device, "ombc", nullptr, counter) &&
              hw_reg_set(device, "obcr", nullptr, obcr);
    return ok ? 0 : -1;
}

void report_number(const char *fmt, int n) {
    char text[96];
    snprintf(text, sizeof text, fmt, n);
    gui_report_error(text);
}

int remove_hostio(int device, hw_debug_ext *e) {
    hw_hostio_pair &h = e->hostio;
    if (!h.installed) return 0;
    int r = 0;
    if (h.send_addr && restore(device, h.send_addr, h.opcode, h.send_saved) < 0) r = -1;
    if (h.recv_addr && restore(device, h.recv_addr, h.opcode, h.recv_saved) < 0) r = -1;
    h.installed = 0;
    return r;
}

// Plants the host-I/O pair unless host I/O is off or the pair is planted.
int hostio_if_needed(int device, hw_debug_ext *e) {
    if (!e->hostio.enabled || e->hostio.installed) return 0;
    if (hw_hostio_brk_install(device) == 0) return 0;
    gui_report_error("Unable to initialize Host IO");
    hw_brk_remove_all(device);
    return -1;
}

} // namespace

hw_working_keep::hw_working_keep() : device(cur_dev_state ? cur_dev_state->dev_num : -1) {}

hw_working_keep::~hw_working_keep() {
    if (device >= 0 && device < dev_max && dev_states[device]) dev_make_current(device);
}

int hw_reg_get(int device, const char *name, const char *alt, uint32_t *value) {
    int group, reg;
    if (!dev_reg_find(device, name, &group, &reg) &&
        !(alt && dev_reg_find(device, alt, &group, &reg)))
        return 0;
    uint32_t v[3] = {};
    if (!dev_reg_read(device, group, reg, v)) return 0;
    *value = v[0];
    return 1;
}

int hw_reg_set(int device, const char *name, const char *alt, uint32_t value) {
    int group, reg;
    if (!dev_reg_find(device, name, &group, &reg) &&
        !(alt && dev_reg_find(device, alt, &group, &reg)))
        return 0;
    uint32_t v[3] = {value, 0, 0};
    return dev_reg_write(device, group, reg, v) != 0;
}

int hw_hostio_brk_install(int device) {
    hw_working_keep keep;
    hw_debug_ext *e = hw_debug_of(device);
    if (!e) return -1;
    hw_hostio_pair &h = e->hostio;
    const dev_debug *db = dev_debugs[device];
    h.send_addr = db->hio.send_entry;
    h.recv_addr = db->hio.recv_entry;
    h.opcode = hw_op_debug;
    struct entry {
        uint32_t addr;
        uint32_t *saved;
    } entries[2] = {{h.send_addr, &h.send_saved}, {h.recv_addr, &h.recv_saved}};
    for (const entry &en : entries) {
        if (!en.addr) continue;
        uint32_t first = 0;
        if (decodes(device, en.addr, &first) < 0) return -1;
        *en.saved = first;
        // Mark the pair planted before the write, so that a removal after a
        // failure looks at both words.
        h.installed = 1;
        if (plant(device, en.addr, h.opcode) < 0) return -1;
    }
    h.installed = 1;
    return 0;
}

int hw_step_off(int device) {
    hw_working_keep keep;
    uint32_t oscr = 0;
    if (!hw_reg_get(device, "oscr", "ocr", &oscr)) return -1;
    dev_state *st = dev_states[device];
    if (st && st->hw) st->hw->pc_changed = 0;
    if (!hw_step(device, 1)) return -1;
    for (;;) {
        int r = hw_poll_service_request(device);
        if (r < 0) return -1; // a poll that fails would never see the stop
        if (r > 0 || fe_poll_user_break()) break;
    }
    if (!hw_check_registers(device)) return -1;
    return hw_reg_set(device, "oscr", "ocr", oscr) ? 0 : -1;
}

int hw_refetch_planted(int device, uint32_t addr) {
    uint32_t pc = 0;
    if (!hw_reg_get(device, "pc", nullptr, &pc)) return -1;
    if ((pc & 0xFFFFFF) != (addr & 0xFFFFFF)) return 0;
    return hw_reg_set(device, "pc", nullptr, pc) ? 0 : -1;
}

int hw_brk_install_all(int device) {
    hw_working_keep keep;
    hw_debug_ext *e = hw_debug_of(device);
    if (!e) return -1;
    uint32_t pc = 0;
    if (!hw_reg_get(device, "pc", nullptr, &pc)) return -1;
    bool at_pc = false;
    uint32_t saved_at_pc = 0;
    for (hw_brk_point *bp = e->brk_list; bp; bp = bp->next) {
        if (!bp->enabled || bp->kind == hw_kind_eof) continue;
        int r = hw_kind_is_hardware(bp->kind) ? install_hw(device, bp)
                                              : install_sw(device, e, bp);
        if (r < 0) {
            report_number("Unable to install breakpoint #%d", bp->number);
            hw_brk_remove_all(device);
            return -1;
        }
        if (!hw_kind_is_hardware(bp->kind) && bp->addr1 == pc && !at_pc) {
            at_pc = true;
            saved_at_pc = bp->saved_word;
        }
    }
    if (hostio_if_needed(device, e) < 0) return -1;
    const hw_hostio_pair &h = e->hostio;
    if (h.installed && !at_pc && h.send_addr && pc == h.send_addr) {
        at_pc = true;
        saved_at_pc = h.send_saved;
    } else if (h.installed && !at_pc && h.recv_addr && pc == h.recv_addr) {
        at_pc = true;
        saved_at_pc = h.recv_saved;
    }
    if (!at_pc) return 0;
    // The device stands on a planted word: run the program's own
    // instruction once, then plant the word again.
    uint32_t planted = 0;
    if (read_p(device, pc, 1, &planted) < 0 || write_p(device, pc, saved_at_pc) < 0 ||
        hw_step_off(device) < 0 || write_p(device, pc, planted) < 0 ||
        hw_refetch_planted(device, pc) < 0) {
        hw_brk_remove_all(device);
        return -1;
    }
    return 0;
}

int hw_brk_set_temp(int device, uint32_t address) {
    hw_working_keep keep;
    hw_debug_ext *e = hw_debug_of(device);
    if (!e) return -1;
    hw_brk_point &t = e->temp;
    t = hw_brk_point{};
    t.kind = hw_kind_software;
    t.enabled = 1;
    t.count = t.remaining = 1;
    t.debug_insn = hw_op_debug;
    t.addr1 = address;
    t.scope_fn = t.scope_block = -1;
    uint32_t pc = 0;
    if (!hw_reg_get(device, "pc", nullptr, &pc) || (pc == address && hw_step_off(device) < 0) ||
        install_sw(device, e, &t) < 0 || hw_refetch_planted(device, address) < 0) {
        t.enabled = 0;
        gui_report_error("Unable to install temporary breakpoint");
        return -1;
    }
    return hostio_if_needed(device, e);
}

int hw_brk_clear_temp(int device) {
    hw_working_keep keep;
    hw_debug_ext *e = hw_debug_of(device);
    if (!e) return -1;
    hw_brk_point &t = e->temp;
    int r = 0;
    if (t.enabled && restore(device, t.addr1, t.debug_insn, t.saved_word) < 0) r = -1;
    t.enabled = 0;
    if (remove_hostio(device, e) < 0) r = -1;
    return r;
}

int hw_brk_remove_all(int device) {
    hw_working_keep keep;
    hw_debug_ext *e = hw_debug_of(device);
    if (!e) return -1;
    int r = 0;
    std::vector<hw_brk_point *> planted;
    for (hw_brk_point *bp = e->brk_list; bp; bp = bp->next)
        if (hw_kind_is_planted(bp->kind)) planted.push_back(bp);
    for (auto it = planted.rbegin(); it != planted.rend(); ++it)
        if (restore(device, (*it)->addr1, (*it)->debug_insn, (*it)->saved_word) < 0) r = -1;
    if (!hw_reg_set(device, "obcr", nullptr, 0) || !hw_reg_set(device, "oscr", "ocr", 0)) r = -1;
    if (remove_hostio(device, e) < 0) r = -1;
    if (e->temp.enabled && hw_brk_clear_temp(device) < 0) r = -1;
    return r;
}
