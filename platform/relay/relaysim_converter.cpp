// relaysim's model of converter 0 itself: three memories of 64K words and
// an engine that walks the Emport sequence entries in y memory.  It is our
// own model of what the debuggers' converter commands drive; the chips on
// the chain are not touched by it.
#include <cstring>

#include "kernel/dev_type.h"
#include "platform/relay/relaysim.h"

namespace {

constexpr uint32_t cc_mask = 0xFFFFFF;

// Types whose sequence entries carry one x operand word and a two-word
// long entry: 16-bit data words without 24-bit words, or another
// family's layout.
bool short_entries(const dev_type *type)
{
    uint32_t f = dev_type_flags_of(type);
    bool data16 = f & type_flag_data16, words24 = f & type_flag_words24;
    return (data16 && !words24) || (f & 0x1000000u);
}

} // namespace

void relaysim_cc_open(relaysim_server &s)
{
    relaysim_converter &cc = s.cc;
    for (auto &m : cc.mem)
        m.assign(relay_cc_words, 0);
    cc.running = false;
    cc.result = relay_ok;
    cc.stop_yptr = 0;
    cc.xptr_step = 2;
    cc.long_step = 3;
    for (int i = 0; i < dev_type_slots && dev_types[i]; i++)
        if (dev_types[i]->name && s.options.type == dev_types[i]->name && short_entries(dev_types[i])) {
            cc.xptr_step = 1;
            cc.long_step = 2;
        }
}

void relaysim_cc_walk(relaysim_server &s, uint32_t budget)
{
    relaysim_converter &cc = s.cc;
    std::vector<uint32_t> &x = cc.mem[1], &y = cc.mem[2];
    for (uint32_t n = 0; cc.running && n < budget; n++) {
        uint32_t yptr = x[relaysim_cc_yptr] & 0xFFFF;
        uint32_t kind = y[yptr] & 0xFF;
        uint32_t next = yptr;
        switch (kind) {
        case 1:
            cc.running = false;
            cc.result = relay_ok;
            cc.stop_yptr = yptr;
            return;
        case 2:
            x[relaysim_cc_xptr] = (x[relaysim_cc_xptr] + cc.xptr_step) & 0xFFFF;
            next = yptr + 1;
            break;
        case 10:
            next = yptr + 1;
            break;
        case 4:
            next = yptr + cc.long_step;
            break;
        default:
            cc.running = false;
            cc.result = relay_invalid_parameter;
            cc.stop_yptr = yptr;
            return;
        }
        x[relaysim_cc_yptr] = next & 0xFFFF & cc_mask;
    }
}
