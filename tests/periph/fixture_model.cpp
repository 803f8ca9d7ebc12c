/*
 * Register writes, interrupt polling and acknowledgement meet in one state block per group.
 * fixture_write, used by the program path and handed to the debugger's setter, stores the masked
 * value and turns low bits of fctl into requests; fixture_pending reports them and fixture_ack
 * clears them.
 */
#include "fixture_model.h"

namespace {

constexpr const char *help_fix[] = {"Fixture register", nullptr};

constexpr reg_desc fixture_regs[] = {
    {.name = "fctl",
     .writable = 0x80ff,
     .offset = 0,
     .init_flags = per_init_hex,
     .attrs = per_attr_rw16,
     .help = help_fix},
    {.name = "fsta",
     .writable = 0xffff,
     .offset = 1,
     .init_flags = per_init_hex,
     .attrs = per_attr_ro16,
     .help = help_fix},
    {.name = "fdat",
     .writable = 0x0fff,
     .offset = 2,
     .init_flags = per_init_hex,
     .attrs = per_attr_wo16,
     .help = help_fix},
};

constexpr per_irq_source fixture_sources[] = {
    {.bit = 0x1, .vector = 0},
    {.bit = 0x2, .vector = 2},
};

constexpr int8_t fixture_decode[] = {fix_fctl, fix_fsta, fix_fdat};

void fixture_write(int group, int r, uint32_t value, int debugger) {
    (void)debugger;
    uint32_t *st = per_state(group);
    // Bits outside the writable mask are dropped: 0xff03 written to fctl is kept as 0x8003 and
    // requests both sources.
    st[r] = value & fixture_regs[r].writable;
    if (r == fix_fctl) {
        // Requests accumulate, so writing 0 to fctl withdraws none; only an acknowledgement clears
        // them.
        st[fix_pending] |= value & 3;
        st[fix_fsta]++;
        per_reg_update(group, fix_fsta);
    }
    per_reg_update(group, r);
}

int fixture_get(int group, int r, uint32_t *out) {
    return per_get_reg_word(group, r, out);
}

int fixture_set(int group, int r, const uint32_t *value) {
    return per_set_reg_routed(group, r, value, fixture_write);
}

void fixture_read_x(int group, uint32_t address, uint32_t *out, int) {
    int r = per_decode(group, address, fixture_decode, 3);
    // For an undecoded address or the write-only fdat, out keeps whatever the caller put there.
    if (r >= 0 && (fixture_regs[r].attrs & per_attr_read)) out[0] = per_state(group)[r];
}

int fixture_write_x(int group, uint32_t address, uint32_t value, int) {
    int r = per_decode(group, address, fixture_decode, 3);
    // A program write to the read-only fsta is dropped, yet the result is still 0.
    if (r >= 0 && (fixture_regs[r].attrs & per_attr_write)) fixture_write(group, r, value, 0);
    return 0;
}

int32_t fixture_pending(int group) {
    uint32_t *st = per_state(group);
    st[fix_polls]++;
    int32_t v = per_irq_first(group, st[fix_pending], fixture_sources, 2, false);
    // A negative v means no request and must pass through without the flag.
    if (v >= 0 && (st[fix_fctl] & 0x8000) && (st[fix_pending] & 1)) v |= per_vector_nmi;
    return v;
}

void fixture_ack(int group, int32_t vector) {
    // The lookup takes the same table and arguments as the one in fixture_pending, so both agree
    // on which bit a vector stands for.
    per_state(group)[fix_pending] &= ~per_irq_bit(group, vector, fixture_sources, 2, false);
}

int empty_get(int, int, uint32_t *) {
    return 1;
}
int empty_set(int, int, const uint32_t *) {
    return 1;
}

} // namespace

const periph_ops fixture_ops = {
    .get_reg = fixture_get,
    .set_reg = fixture_set,
    .read_x = fixture_read_x,
    .write_x = fixture_write_x,
    .irq_pending = fixture_pending,
    .irq_ack = fixture_ack,
    .io_flags = 0x24,
    .state_words = 5,
    .reg_count = 3,
    .reg_table = fixture_regs,
};

// Members left out are zero or null: no state words, no register table and no interrupt hooks.
const periph_ops fixture_empty_ops = {
    .get_reg = empty_get,
    .set_reg = empty_set,
    .read_x = per_read_none,
    .write_x = per_write_none,
};
