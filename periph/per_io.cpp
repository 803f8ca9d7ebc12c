// The I/O-file side of the framework: the modules of each group (window
// layout and the parse, format and input hooks the kernel's I/O files
// call) and the delivery of a due input value to an instance.
#include "periph/per_models.h"

#include "kernel/device.h"
#include "kernel/dev_type.h"

namespace {

constexpr int max_groups = 16;

struct type_modules {
    bool built;
    const periph_module *by_group[dev_type_slots][max_groups];
};
type_modules modules;

void build_modules() {
    for (int t = 0; t < dev_type_slots && dev_types[t]; t++) {
        const dev_type *type = dev_types[t];
        for (int g = 0; g < type->group_count && g < max_groups; g++)
            modules.by_group[t][g] = per_model_of(type->groups[g].ops)
                                         ? per_model_of(type->groups[g].ops)->module
                                         : nullptr;
    }
    modules.built = true;
}

const periph_module *current_module(int group) {
    if (!cur_dev_state || group < 0 || group >= cur_dev_type->group_count) return nullptr;
    return per_module(cur_dev_state->type_index, group);
}

} // namespace

const periph_module *const *per_type_modules(int type_index) {
    if (type_index < 0 || type_index >= dev_type_slots) return nullptr;
    if (!modules.built) build_modules();
    return modules.by_group[type_index];
}

const periph_module *per_module(int type_index, int group) {
    const periph_module *const *list = per_type_modules(type_index);
    if (!list || group < 0 || group >= max_groups) return nullptr;
    return list[group];
}

int per_parse_value(int group, const char *text, iof_file *file) {
    const periph_module *m = current_module(group);
    return m && m->parse_value ? m->parse_value(text, file) : 0;
}

int per_format_value(int group, iof_file *file, const uint32_t *value, char *out) {
    const periph_module *m = current_module(group);
    return m && m->format_value ? m->format_value(file, value, out) : 0;
}

void per_input_deliver(int group, dexp_value *value, uint32_t low_word) {
    const periph_module *m = current_module(group);
    if (m && m->input_value)
        m->input_value(group, value);
    else
        per_input_drive_pins(group, low_word);
}

void per_input_drive_pins(int group, uint32_t value) {
    const reg_group &row = per_row(group);
    // A row without pins has nothing to drive; writing its (zero) mask into
    // pin group 0 would forget which of the core's pins are known.
    if (!row.pin_mask || row.pin_group < 0 || row.pin_group >= cur_dev_type->pin_group_count)
        return;
    pin_group *pins = per_pins(row.pin_group);
    pins->levels = (pins->levels & ~row.pin_mask) | (value & row.pin_mask);
    pins->known = row.pin_mask;
}

void per_io_set_accept(int group, bool on) {
    uint32_t &io = per_io_word(group);
    io = on ? io | per_io_accept : io & ~per_io_accept;
}

bool per_io_take_due(int group) {
    uint32_t &io = per_io_word(group);
    if (!(io & per_io_due)) return false;
    io &= ~(per_io_due | per_io_due2);
    return true;
}
