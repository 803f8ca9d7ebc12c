// The type command: the type of a C expression and, for an object, where
// it lives: its register, the word, bit and length of a bit field, or its
// memory address (frame-relative objects also against the frame pointer).
#include <cstdio>
#include <string>

#include "cdb/cdb_eval.h"
#include "cdb/cdb_frame.h"
#include "cdb/cdb_object.h"
#include "cdb/cdb_parse.h"
#include "cdb/cdb_symbols.h"
#include "cdb/cdb_text.h"
#include "cdb/cdb_util.h"
#include "commands/cmd_exec.h"
#include "fe/fe_output.h"
#include "kernel/cmd_args.h"
#include "kernel/cmd_tokens.h"
#include "kernel/device.h"

namespace {

// An object in space_l is reported under space_y when it is a bit field or when its type counts as
// one word there.
constexpr int32_t space_y = 2, space_l = 3;

// The name is only for display and depends on the core; the value printed beside it comes from
// cdb_frame_pointer().
const char *frame_register_name() {
    switch (cdb_params.core_id) {
    case 712:
    case 714:
        return "r6";
    case 713:
        return "fp";
    default:
        return "r0";
    }
}

// Text beyond 319 characters is cut. The compiler can't check the arguments against a format
// passed this way, so callers cast addresses to unsigned long to match %lx.
std::string printed(const char *fmt, auto... args) {
    char text[320];
    snprintf(text, sizeof text, fmt, args...);
    return text;
}

// Gives the text to append after the type, with its own leading space, or an empty string when
// there is no location to show.
std::string location_text(const cdb_value *v) {
    switch (v->sclass) {
    case cdb_class_register:
    case cdb_class_register_param: {
        const char *name = cdb_register_name(v->type, int32_t(v->loc));
        return printed(" in register %s", name ? name : "(unknown)");
    }
    case cdb_class_bit_field: {
        cdb_value field{};
        cdb_value_from_symbol(&field, v->tag);
        const uint32_t bits = cdb_params.word_bits;
        // The field's loc is an offset in bits from the word at v->loc. With 24-bit words, offset
        // 29 and v->loc 0x100, the field starts at 0x101, bit 5.
        const uint32_t address = (field.loc / bits + v->loc) & cdb_params.addr_mask;
        const unsigned long bit = field.loc % bits;
        const unsigned long length = field.dims[0];
        int32_t space = v->space == space_l ? space_y : v->space;
        return printed(" starting at %s:0x%lx, bit %lu, with length %lu %s", cdb_space_name(space, address),
                       static_cast<unsigned long>(address), bit, length, length < 2 ? "bit" : "bits");
    }
    case cdb_class_device_register:
        return "";
    default:
        break;
    }
    int32_t space = v->space;
    uint32_t address = v->loc;
    const bool in_frame = v->sclass == cdb_class_auto || v->sclass == cdb_class_argument;
    // For autos and arguments loc is a signed value that must be resolved into a space and an
    // address first; if that fails, only the type is shown.
    if (in_frame && !cdb_auto_address(v->space, int32_t(v->loc), &space, &address)) return "";
    if (space == space_l && cdb_one_word_in_l(v->type)) space = space_y;
    address &= cdb_params.addr_mask;
    const char *space_name = cdb_space_name(space, address);
    if (in_frame) {
        const uint32_t fp = cdb_frame_pointer() & cdb_params.addr_mask;
        // The difference is taken in 64 bits so that it can go negative, and the sign is printed
        // apart from the magnitude: address 0x1f0 with a frame pointer of 0x200 ends in -0x10.
        const int64_t offset = int64_t(address) - int64_t(fp);
        // When the frame pointer and the address are both 0, the frame part is left out and the
        // plain address form below is used.
        if (fp != 0 || offset != 0)
            return printed(" at %s:0x%lx (%s[=0x%lx]%c0x%lx)", space_name, static_cast<unsigned long>(address),
                           frame_register_name(), static_cast<unsigned long>(fp), offset < 0 ? '-' : '+',
                           static_cast<unsigned long>(offset < 0 ? -offset : offset));
    }
    return printed(" at %s:0x%lx", space_name, static_cast<unsigned long>(address));
}

} // namespace

// Parses the expression, evaluates it with cdb_eval_aside and echoes one line. Every path after a
// successful parse reaches the cdb_free_tree call, and the result is read only before it. An
// evaluation that succeeds without a value prints nothing and still returns 0.
int cmd_type_run(const char *) {
    if (cur_dev_debug) cur_dev_debug->view_mode = 0;
    if (cmd_tok->kinds[2] != tk_c_expr) return -1;
    cdb_node *tree = cdb_parse_expr(tok_typed(2));
    if (!tree) return -1;
    cdb_node *result = nullptr;
    const int status = cdb_eval_aside(tree, &result);
    if (status == cdb_eval_done) {
        if (result->value) {
            const cdb_value *v = result->value;
            std::string text = cdb_type_text(v);
            // Only an lvalue has a place to report; for other values the line ends after the type.
            if (v->lvalue == 1) text += location_text(v);
            gui_echo_line(text.c_str());
        }
    }
    cdb_free_tree(tree);
    return status == cdb_eval_done ? 0 : -1;
}
