// The return address from the core's hardware stack, for the activations
// whose prologue kind leaves it there.  Each call takes two levels (ssh
// the return address, ssl the status it saved); a hardware loop takes two
// more above them.  The status register's loop flag tells that the
// activation runs inside a loop: the loop levels are stepped over, two at
// a time, until an ssl without the loop flag, and the ssh below is the
// return address.
//
//   level  ssh          ssl
//   3      loop start   status at the loop (flag clear: no loop below)
//   2      loop end     count
//   1      return addr  caller's status      <- read after lowering by 2
//
// The level counter of the walk starts at the live "sp" and ends below the
// level taken, so the next activation out reads the next call's entry; its
// loop flag is in the status that its call saved (ssl one level up).  Any
// level is read by pointing "sp" at it; "sp" is put back before the
// method returns.
#include "cdb/cdb_core_frames.h"
#include "cdb/cdb_util.h"
#include "kernel/dev_access.h"
#include "kernel/device.h"

namespace {

struct stack_regs {
    struct reg {
        bool present = false;
        int group = 0, index = 0;
    } sr, sp, ssl, ssh;
    bool moved = false;    // sp was pointed away from its value
    uint32_t kept = 0;     // sp's value on entry
    uint32_t current = 0;  // sp's value now

    static reg find(const char *name) {
        reg r;
        r.present = cur_dev_type && dev_reg_find_in(cur_dev_type, name, &r.group, &r.index);
        return r;
    }
    static bool read(const reg &r, uint32_t *out, const char *failure) {
        uint32_t w[3] = {0, 0, 0};
        if (!cur_dev_state || !dev_reg_read(cur_dev_state->dev_num, r.group, r.index, w)) {
            cdb_error(failure);
            return false;
        }
        *out = w[0];
        return true;
    }
    // Points sp at the level; without sp only the live level can be read.
    bool point_at(int32_t level) {
        if (!sp.present || uint32_t(level) == current) return true;
        const uint32_t w[3] = {uint32_t(level), 0, 0};
        if (!cur_dev_state || !dev_reg_write(cur_dev_state->dev_num, sp.group, sp.index, w)) {
            cdb_error("unable to write sp");
            return false;
        }
        moved = true;
        current = uint32_t(level);
        return true;
    }
    bool read_at(int32_t level, const reg &r, uint32_t *out, const char *failure) {
        return point_at(level) && read(r, out, failure);
    }
    void restore() {
        if (!moved) return;
        const uint32_t w[3] = {kept, 0, 0};
        if (!cur_dev_state || !dev_reg_write(cur_dev_state->dev_num, sp.group, sp.index, w))
            cdb_error("unable to write sp");
    }
};

// The return address at the level, stepping over the loops above it;
// 0 after a report.
uint32_t return_at(stack_regs &s, const cdb_core_frame_row &row, int32_t *level) {
    // Without sr the loop flag counts as clear.
    uint32_t status = 0;
    if (s.sr.present && !stack_regs::read(s.sr, &status, "unable to read sr")) return 0;
    if (s.sp.present && uint32_t(*level) != s.kept && s.ssl.present &&
        !s.read_at(*level + 1, s.ssl, &status, "unable to read ssl"))
        return 0;
    if (status & row.loop_flag) {
        if (!s.ssl.present) {
            cdb_internal_error(cdb_module_bt, 1078);
            return 0;
        }
        for (;;) {
            uint32_t saved = 0;
            if (!s.read_at(*level, s.ssl, &saved, "unable to read ssl")) return 0;
            *level -= 2;
            if (*level <= 0) {
                cdb_internal_error(cdb_module_bt, 1098);
                return 0;
            }
            if (!(saved & row.loop_flag)) break;
        }
    }
    uint32_t ret = 0;
    if (s.ssh.present && !s.read_at(*level, s.ssh, &ret, "unable to read ssh")) return 0;
    return ret & cdb_params.addr_mask;
}

} // namespace

uint32_t cdb_hw_stack_return(const cdb_core_frame_row &row, int32_t *hw_level) {
    stack_regs s;
    s.sr = stack_regs::find("sr");
    s.sp = stack_regs::find("sp");
    s.ssl = stack_regs::find("ssl");
    s.ssh = stack_regs::find("ssh");
    if (s.sp.present && !stack_regs::read(s.sp, &s.kept, "unable to read sp")) return 0;
    s.current = s.kept;
    int32_t level = hw_level ? *hw_level : int32_t(s.kept);
    // An empty hardware stack holds no return address.
    if (s.sp.present && level <= 0) {
        if (hw_level) *hw_level = 0;
        return 0;
    }
    const uint32_t ret = return_at(s, row, &level);
    s.restore();
    if (hw_level) *hw_level = level > 0 && ret ? level - 1 : 0;
    return ret;
}
