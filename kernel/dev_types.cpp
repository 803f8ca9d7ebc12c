// The table of device types: fifteen derivative chips of the dogwood core
// in their fixed slot order (dogwood-a first), each with its register
// groups, memory map, pins, ports, load-file magic numbers, memory methods
// and pin-level interface.  The memory maps and pin tables are in
// dev_types_maps.cpp and dev_types_pins.cpp.
#include <array>
#include <cstddef>

#include "kernel/dev_types_data.h"
#include "kernel/group_ops.h"

// clang-format off
namespace {

// Register groups of dogwood-a, -b, -c, -d, -e, -m and -p; only the core
// register-table variant differs between them.
constexpr std::array<reg_group, 14> family_a_groups(const periph_ops *core, const periph_ops *csim)
{
    // Row order counts: code refers to groups by index, and iface_off_a names the prescaler as
    // group 10, so a row added above it must move that number too. Index 0 must stay the core,
    // because dev_group_lists_build starts its walk at 1. prio_mask and prio_shift describe one
    // IPR-P field twice and must agree: 0x300 goes with shift 8, so a word of 0x200 gives level 2.
    // The three timers share that field and so have one level. Rows without a prio_mask are left
    // out of the list of requesting groups.
    return {{
        {.name = "core", .pin_group = 0, .pin_mask = 0xffffff, .ops = core},
        {.name = "csim", .pin_group = 0, .pin_mask = 0xffffff, .ops = csim},
        {.name = "host", .pin_group = 2, .pin_mask = 0xffff, .port_reg = 0xffc2, .port_mask = 0xffff, .base = 0xffc2, .vector = 0x60, .prio_mask = 0x3, .ops = &per_host_ops, .prio_shift = 0},
        {.name = "rsi0", .pin_group = 3, .pin_mask = 0x3f, .port_reg = 0xffbd, .port_mask = 0xbf, .base = 0xffb6, .vector = 0x30, .prio_mask = 0xc, .ops = &per_rsi_ops, .suffix = "0", .prio_shift = 2},
        {.name = "rsi1", .pin_group = 4, .pin_mask = 0x3f, .port_reg = 0xffad, .port_mask = 0xbf, .base = 0xffa6, .vector = 0x40, .prio_mask = 0x30, .ops = &per_rsi_ops, .suffix = "1", .prio_shift = 4},
        {.name = "portb", .pin_group = 2, .pin_mask = 0xffff, .port_reg = 0xffc2, .port_mask = 0, .base = 0xffc2, .ops = &per_portb_ops},
        {.name = "portc", .pin_group = 3, .pin_mask = 0x3f, .port_reg = 0xffbf, .port_mask = 0, .base = 0xffbd, .ops = &per_portc_ops},
        {.name = "portd", .pin_group = 4, .pin_mask = 0x3f, .port_reg = 0xffaf, .port_mask = 0, .base = 0xffad, .ops = &per_portd_ops},
        {.name = "porte", .pin_group = 5, .pin_mask = 0x7, .port_reg = 0xff9f, .port_mask = 0, .base = 0xff9d, .ops = &per_porte_ops},
        {.name = "count", .ops = &per_count_ops},
        {.name = "prescaler", .port_reg = 0xff82, .port_mask = 0, .base = 0xff82, .ops = &per_prescaler_ops},
        {.name = "timer0", .pin_group = 0, .pin_mask = 0x800000, .port_reg = 0xff8c, .port_mask = 0, .base = 0xff8c, .vector = 0x24, .prio_mask = 0x300, .ops = &per_timer_ops, .suffix = "0", .prio_shift = 8},
        {.name = "timer1", .pin_group = 0, .pin_mask = 0x1000000, .port_reg = 0xff88, .port_mask = 0, .base = 0xff88, .vector = 0x28, .prio_mask = 0x300, .ops = &per_timer_ops, .suffix = "1", .prio_shift = 8},
        {.name = "timer2", .pin_group = 0, .pin_mask = 0x2000000, .port_reg = 0xff84, .port_mask = 0, .base = 0xff84, .vector = 0x2c, .prio_mask = 0x300, .ops = &per_timer_ops, .suffix = "2", .prio_shift = 8},
    }};
}

// These arrays are namespace-scope objects because each device type keeps a bare pointer to its
// rows through data(), which needs storage that lasts for the whole run and an address known at
// compile time.
constexpr auto groups_a = family_a_groups(&core_ops_v1, &csim_ops_v1);
constexpr auto groups_p = family_a_groups(&core_ops_v1, &csim_ops_v1);
constexpr auto groups_m = family_a_groups(&core_ops_v1, &csim_ops_v1);
// dogwood-b and dogwood-c take the same core and csim variant, so their group rows are equal; the
// two types differ in memory map, pins and ports.
constexpr auto groups_b = family_a_groups(&core_ops_v2, &csim_ops_v2);
constexpr auto groups_c = family_a_groups(&core_ops_v2, &csim_ops_v2);
// The core and csim variants are passed as a pair and carry the same number in each call here;
// change them together.
constexpr auto groups_d = family_a_groups(&core_ops_v5, &csim_ops_v5);
constexpr auto groups_e = family_a_groups(&core_ops_v6, &csim_ops_v6);

// The bare core has neither a prescaler row, hence iface_off_none, nor a row with a prio_mask. Its
// requesting list is therefore empty, and both requests_marked and owing_marked keep their initial
// true, as no group is there to clear them.
constexpr reg_group groups_base[] = {
    {.name = "core", .pin_group = 0, .pin_mask = 0xffffff, .ops = &core_ops_v1},
    {.name = "csim", .pin_group = 0, .pin_mask = 0xffffff, .ops = &csim_ops_v1},
    {.name = "count", .ops = &per_count_ops},
};

// There is no prescaler row, so this table goes with a prescaler_group of -1. The IPR-P fields do
// not overlap: bbp has bits 2-3, sap 4-5, dpd 10-11, viac 12-13 and enc 14-15.
constexpr reg_group groups_g[] = {
    {.name = "core", .pin_group = 0, .pin_mask = 0xffffff, .ops = &core_ops_v3},
    {.name = "csim", .pin_group = 0, .pin_mask = 0xffffff, .ops = &csim_ops_v3},
    {.name = "count", .ops = &per_count_ops},
    {.name = "viac", .base = 0xff90, .vector = 0x1c, .prio_mask = 0x3000, .ops = &per_viac_ops, .prio_shift = 12, .pin_map = &per_viac_pin_map_gh},
    {.name = "enc", .pin_group = 19, .pin_mask = 0x80000, .base = 0xffc8, .vector = 0x4e, .prio_mask = 0xc000, .ops = &per_enc_ops, .prio_shift = 14, .pin_map = &per_enc_pin_map_gh},
    {.name = "sap", .pin_group = 20, .pin_mask = 0x3f, .base = 0xffb2, .vector = 0x40, .prio_mask = 0x30, .ops = &per_sap_ops, .prio_shift = 4},
    {.name = "bbp", .pin_group = 21, .pin_mask = 0x3f, .base = 0xffa4, .vector = 0x50, .prio_mask = 0xc, .ops = &per_bbp_ops, .prio_shift = 2},
    {.name = "dpd", .base = 0xffda, .vector = 0x6a, .prio_mask = 0xc00, .ops = &per_dpd_ops, .prio_shift = 10},
};

// The first eight rows equal those of groups_g, so a change to a shared peripheral has to be made
// in both tables. The added ddm row sits in Y space and has no prio_mask, which keeps it out of
// the requesting list.
constexpr reg_group groups_h[] = {
    {.name = "core", .pin_group = 0, .pin_mask = 0xffffff, .ops = &core_ops_v3},
    {.name = "csim", .pin_group = 0, .pin_mask = 0xffffff, .ops = &csim_ops_v3},
    {.name = "count", .ops = &per_count_ops},
    {.name = "viac", .base = 0xff90, .vector = 0x1c, .prio_mask = 0x3000, .ops = &per_viac_ops, .prio_shift = 12, .pin_map = &per_viac_pin_map_gh},
    {.name = "enc", .pin_group = 19, .pin_mask = 0x80000, .base = 0xffc8, .vector = 0x4e, .prio_mask = 0xc000, .ops = &per_enc_ops, .prio_shift = 14, .pin_map = &per_enc_pin_map_gh},
    {.name = "sap", .pin_group = 20, .pin_mask = 0x3f, .base = 0xffb2, .vector = 0x40, .prio_mask = 0x30, .ops = &per_sap_ops, .prio_shift = 4},
    {.name = "bbp", .pin_group = 21, .pin_mask = 0x3f, .base = 0xffa4, .vector = 0x50, .prio_mask = 0xc, .ops = &per_bbp_ops, .prio_shift = 2},
    {.name = "dpd", .base = 0xffda, .vector = 0x6a, .prio_mask = 0xc00, .ops = &per_dpd_ops, .prio_shift = 10},
    {.name = "ddm", .base = 0xffe5, .ops = &per_ddm_ops, .y_space = 1},
};

// The prescaler must stay at index 3, the number iface_on_3 gives. Rows cannot be copied over from
// groups_g unchanged: sap moves from base 0xffb2 to 0xffc2 and from IPR-P bits 4-5 to 6-7, and
// viac takes bits 14-15, which belong to enc there.
constexpr reg_group groups_f[] = {
    {.name = "core", .pin_group = 0, .pin_mask = 0xffffff, .ops = &core_ops_v7},
    {.name = "csim", .pin_group = 0, .pin_mask = 0xffffff, .ops = &csim_ops_v7},
    {.name = "count", .ops = &per_count_ops},
    {.name = "prescaler", .port_reg = 0xff82, .port_mask = 0, .base = 0xff82, .ops = &per_prescaler_ops},
    {.name = "sap", .pin_group = 20, .pin_mask = 0x3f, .base = 0xffc2, .vector = 0x40, .prio_mask = 0xc0, .ops = &per_sap_ops, .prio_shift = 6},
    {.name = "viac", .base = 0xffb0, .vector = 0x1c, .prio_mask = 0xc000, .ops = &per_viac_ops, .prio_shift = 14, .pin_map = &per_viac_pin_map_fik},
    {.name = "bbp", .pin_group = 21, .pin_mask = 0x3f, .base = 0xffa4, .vector = 0x50, .prio_mask = 0x30, .ops = &per_bbp_ops, .prio_shift = 4},
    {.name = "dma", .base = 0xff99, .vector = 0xba, .prio_mask = 0x3000, .ops = &per_dma_ops, .prio_shift = 12},
    {.name = "ddm", .base = 0xffe5, .ops = &per_ddm_ops, .y_space = 1},
};

// dogwood-i, -j and -k: two DMA channels at one base address, dma1 in X
// and dma2 in Y.  dma2 reads its interrupt level from its own two-bit
// IPR-P field (bits 10-11), so its level stays within 0 to 3.  The `viac`
// request line differs: bit 7 on -i and -k, bit 4 on -j.
constexpr std::array<reg_group, 10> ijk_groups(const pin_map *viac_pins)
{
    // The prescaler is again at index 3 for iface_on_3. Both DMA rows have base 0xff99, so only
    // y_space tells their registers apart, and the address alone is not enough to pick a channel.
    // Their levels are separate: an IPR-P word of 0x2400 gives dma1 level 2 (0x2000 >> 12) and
    // dma2 level 1 (0x400 >> 10).
    return {{
        {.name = "core", .pin_group = 0, .pin_mask = 0xffffff, .ops = &core_ops_v7},
        {.name = "csim", .pin_group = 0, .pin_mask = 0xffffff, .ops = &csim_ops_v7},
        {.name = "count", .ops = &per_count_ops},
        {.name = "prescaler", .port_reg = 0xff82, .port_mask = 0, .base = 0xff82, .ops = &per_prescaler_ops},
        {.name = "sap", .pin_group = 20, .pin_mask = 0x3f, .base = 0xffc2, .vector = 0x40, .prio_mask = 0xc0, .ops = &per_sap_ops, .prio_shift = 6},
        {.name = "viac", .base = 0xffb0, .vector = 0x1c, .prio_mask = 0xc000, .ops = &per_viac_ops, .prio_shift = 14, .pin_map = viac_pins},
        {.name = "bbp", .pin_group = 21, .pin_mask = 0x3f, .base = 0xffa4, .vector = 0x50, .prio_mask = 0x30, .ops = &per_bbp_ops, .prio_shift = 4},
        {.name = "dma1", .base = 0xff99, .vector = 0xba, .prio_mask = 0x3000, .ops = &per_dma_ops, .suffix = "1", .prio_shift = 12},
        {.name = "dma2", .base = 0xff99, .vector = 0xc8, .prio_mask = 0xc00, .ops = &per_dma_ops, .suffix = "2", .prio_shift = 10, .y_space = 1},
        {.name = "ddm", .base = 0xffe5, .ops = &per_ddm_ops, .y_space = 1},
    }};
}

// One array serves both dogwood-i and dogwood-k, so the groups pointer does not identify a type.
// The group-list cache copes because it compares the type as well and keeps one slot for each
// listed type.
constexpr auto groups_ik = ijk_groups(&per_viac_pin_map_fik);
// Only the viac pin map differs from groups_ik; it is the map that dogwood-q uses too.
constexpr auto groups_j = ijk_groups(&per_viac_pin_map_jq);

// The timers of dogwood-q raise $54/$58/$5C (overflow +2): $24 and $28 are
// the vectors of dsc and enc on this type.
constexpr reg_group groups_q[] = {
    {.name = "core", .pin_group = 0, .pin_mask = 0xffffff, .ops = &core_ops_v4, .req_a = 0x3ff, .req_b = 0xf},
    {.name = "csim", .pin_group = 0, .pin_mask = 0xffffff, .ops = &csim_ops_v4},
    {.name = "prescaler", .port_reg = 0xff92, .port_mask = 0, .base = 0xff92, .ops = &per_prescaler_ops},
    {.name = "timer0", .pin_group = 0, .pin_mask = 0x800000, .port_reg = 0xff9c, .port_mask = 0, .base = 0xff9c, .vector = 0x54, .prio_mask = 0xc0, .ops = &per_timer_ops, .suffix = "0", .prio_shift = 6},
    {.name = "timer1", .pin_group = 0, .pin_mask = 0x1000000, .port_reg = 0xff98, .port_mask = 0, .base = 0xff98, .vector = 0x58, .prio_mask = 0xc0, .ops = &per_timer_ops, .suffix = "1", .prio_shift = 6},
    {.name = "timer2", .pin_group = 0, .pin_mask = 0x2000000, .port_reg = 0xff94, .port_mask = 0, .base = 0xff94, .vector = 0x5c, .prio_mask = 0xc0, .ops = &per_timer_ops, .suffix = "2", .prio_shift = 6},
    {.name = "rsi", .pin_group = 3, .pin_mask = 0x3f, .port_reg = 0xffdd, .port_mask = 0xbf, .base = 0xffd6, .vector = 0x40, .prio_mask = 0xc0, .ops = &per_rsi_ops, .prio_shift = 6},
    {.name = "viac", .base = 0xffb0, .vector = 0x70, .prio_mask = 0x300, .ops = &per_viac_ops, .prio_shift = 8, .pin_map = &per_viac_pin_map_jq},
    {.name = "dsc", .pin_group = 19, .pin_mask = 0x3f, .base = 0xffe8, .vector = 0x24, .prio_mask = 0x30, .ops = &per_dsc_ops, .prio_shift = 4},
    {.name = "xint", .base = 0xffcf, .vector = 0x60, .prio_mask = 0x3, .ops = &per_xint_ops, .prio_shift = 0},
    {.name = "bbif", .pin_group = 19, .pin_mask = 0x7ffc0, .base = 0xffa1, .vector = 0x30, .prio_mask = 0xc, .ops = &per_bbif_ops, .prio_shift = 2},
    {.name = "enc", .pin_group = 19, .pin_mask = 0x80000, .base = 0xffa8, .vector = 0x28, .prio_mask = 0xc00, .ops = &per_enc_ops, .prio_shift = 10, .pin_map = &per_enc_pin_map_q},
    {.name = "count", .ops = &per_count_ops},
};

// Pin-group initial images: only group 0 starts nonzero.
constexpr pin_image group0_image = {.levels = 0x801f, .known = 0xd01f, .mode_a = 0x7afc0, .mode_b = 0x7afc0, .word = 0};
// The single initialiser fills element 0 and the language zeroes the rest. The array length must
// equal the pin_group_count of each type that uses it, since a reader going by that count would
// otherwise run past the end.
constexpr pin_image images_10[10] = {group0_image};
constexpr pin_image images_19[19] = {group0_image};
// Indexes 0 to 22. The highest pin group named in the tables of its users is 21, for bbp, so it
// fits.
constexpr pin_image images_23[23] = {group0_image};
// One pin group more than images_23, for dogwood-f, -i and -k. dogwood-j keeps 23 although its
// group rows are nearly those of -i and -k.
constexpr pin_image images_24[24] = {group0_image};

// The closing 0 is what ends a walk over the list, as no count is stored beside it. A further
// magic goes in front of the 0.
constexpr uint32_t magics_712[] = {712, 0};
// Used by dogwood-q alone, which therefore lists 709 and not 712 beside its core_id.
constexpr uint32_t magics_709[] = {709, 0};

// Pin-interface configurations: enabled flag, prescaler group, bus_pins words.
constexpr pin_iface_config iface_off_a = {.enabled = 0, .prescaler_group = 10, .bus_words = 80};
// For dogwood, whose group table has no prescaler; -1 must be tested for before the value is used
// as an index.
constexpr pin_iface_config iface_off_none = {.enabled = 0, .prescaler_group = -1, .bus_words = 80};
// For dogwood-g and -h: the pin-level interface is on, but there is no prescaler row to point at.
constexpr pin_iface_config iface_on_none = {.enabled = 1, .prescaler_group = -1, .bus_words = 80};
// Index 3 is the prescaler row in groups_f and in the array ijk_groups builds. The number is not
// checked against the tables, so moving the row means changing it here.
constexpr pin_iface_config iface_on_3 = {.enabled = 1, .prescaler_group = 3, .bus_words = 80};
// In groups_q the prescaler comes straight after core and csim, at index 2, because the count row
// stands last there.
constexpr pin_iface_config iface_on_2 = {.enabled = 1, .prescaler_group = 2, .bus_words = 80};

// Space-code maps, filled at start-up by dev_type_build_maps.
int32_t space_map[dev_type_count][mem_space_count];

// This is type_flag_data16 | type_flag_words24 | type_flag_short_addr (0x10000000 + 0x4000000 +
// 0x8). type_flag_addr16 (0x800) is not set, so the region search compares these types' addresses
// in all 32 bits.
constexpr uint32_t type_flags = 0x14000008;
// The value is the same for all fifteen types, so it cannot tell one derivative from another. In
// the initialisers below, the name after the dot is the member and the one after the equals sign
// is this constant.
constexpr uint32_t core_id = 714;

// Takes the array by reference so that its length is deduced: groups_q gives 13. A pointer does
// not match the parameter, so a table that has decayed is refused at compile time instead of
// giving a wrong count.
template <typename T, size_t N> constexpr int count_of(const T (&)[N]) { return int(N); }

// The descriptor is constant, yet its space_map points at a writable row, which build_maps fills
// later. Each type needs a row of its own: with a shared one, the type mapped last would overwrite
// the answers of the other. With flags_fn null, dev_type_flags_of returns the flags member.
constexpr dev_type type_a = {
    .name = "dogwood-a",
    .core_id = core_id,
    .deriv_bit = 0x1,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = int(groups_a.size()),
    .groups = groups_a.data(),
    .region_count = dev_map_a_count,
    .regions = dev_map_a,
    .page_base = "DSPMEM",
    .methods = &mem_methods_generic,
    .sim_control_words = 32,
    .pin_group_count = 10,
    .pin_images = images_10,
    .pin_count = dev_pins_a_count,
    .pins = dev_pins_a,
    .port_count = dev_ports_a_count,
    .ports = dev_ports_a,
    .coff_magics = magics_712,
    .space_map = space_map[0],
    .pin_iface = &iface_off_a,
    .core_pin_ops = &core_pins_ops,
    .flags_fn = nullptr,
};

// The one type here with mem_methods_region_switch. Its group rows match those of dogwood-a apart
// from the core and csim variant.
constexpr dev_type type_d = {
    .name = "dogwood-d",
    .core_id = core_id,
    .deriv_bit = 0x2,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = int(groups_d.size()),
    .groups = groups_d.data(),
    .region_count = dev_map_d_count,
    .regions = dev_map_d,
    .page_base = "DSPMEM",
    .methods = &mem_methods_region_switch,
    .sim_control_words = 32,
    .pin_group_count = 10,
    .pin_images = images_10,
    .pin_count = dev_pins_d_count,
    .pins = dev_pins_d,
    .port_count = dev_ports_d_count,
    .ports = dev_ports_d,
    .coff_magics = magics_712,
    .space_map = space_map[1],
    .pin_iface = &iface_off_a,
    .core_pin_ops = &core_pins_ops,
    .flags_fn = nullptr,
};

// The only descriptor here whose core_pin_ops is null, so code that goes through that pointer has
// to test it first. Otherwise it has its own memory map and group array and borrows the pins and
// ports of dogwood-a.
constexpr dev_type type_p = {
    .name = "dogwood-p",
    .core_id = core_id,
    .deriv_bit = 0x4,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = int(groups_p.size()),
    .groups = groups_p.data(),
    .region_count = dev_map_p_count,
    .regions = dev_map_p,
    .page_base = "DSPMEM",
    .methods = &mem_methods_generic,
    .sim_control_words = 32,
    .pin_group_count = 10,
    .pin_images = images_10,
    .pin_count = dev_pins_a_count,
    .pins = dev_pins_a, // shared with dogwood-a
    .port_count = dev_ports_a_count,
    .ports = dev_ports_a,
    .coff_magics = magics_712,
    .space_map = space_map[2],
    .pin_iface = &iface_off_a,
    .core_pin_ops = nullptr,
    .flags_fn = nullptr,
};

// An edit to dev_pins_a or dev_ports_a reaches this type and dogwood-p as well. A pin table can be
// shared because the deriv field of a pin row holds a set of derivative bits; the bit for this
// type is 0x8.
constexpr dev_type type_m = {
    .name = "dogwood-m",
    .core_id = core_id,
    .deriv_bit = 0x8,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = int(groups_m.size()),
    .groups = groups_m.data(),
    .region_count = dev_map_m_count,
    .regions = dev_map_m,
    .page_base = "DSPMEM",
    .methods = &mem_methods_generic,
    .sim_control_words = 32,
    .pin_group_count = 10,
    .pin_images = images_10,
    .pin_count = dev_pins_a_count,
    .pins = dev_pins_a, // shared with dogwood-a
    .port_count = dev_ports_a_count,
    .ports = dev_ports_a,
    .coff_magics = magics_712,
    .space_map = space_map[3],
    .pin_iface = &iface_off_a,
    .core_pin_ops = &core_pins_ops,
    .flags_fn = nullptr,
};

// The 19 pin groups are far more than its register groups use, which name only group 0;
// pin_group_count follows images_19, not the group table.
constexpr dev_type type_base = {
    .name = "dogwood",
    .core_id = core_id,
    .deriv_bit = 0x10,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = count_of(groups_base),
    .groups = groups_base,
    .region_count = dev_map_base_count,
    .regions = dev_map_base,
    .page_base = "DSPMEM",
    .methods = &mem_methods_generic,
    .sim_control_words = 32,
    .pin_group_count = 19,
    .pin_images = images_19,
    .pin_count = dev_pins_base_count,
    .pins = dev_pins_base,
    .port_count = dev_ports_base_count,
    .ports = dev_ports_base,
    .coff_magics = magics_712,
    .space_map = space_map[4],
    .pin_iface = &iface_off_none,
    .core_pin_ops = &core_pins_ops,
    .flags_fn = nullptr,
};

// The derivative bit 0x20 is also that of dogwood-b, so a test of the bit matches both types.
// Telling them apart takes the name, the type index or the descriptor's address.
constexpr dev_type type_c = {
    .name = "dogwood-c",
    .core_id = core_id,
    .deriv_bit = 0x20,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = int(groups_c.size()),
    .groups = groups_c.data(),
    .region_count = dev_map_c_count,
    .regions = dev_map_c,
    .page_base = "DSPMEM",
    .methods = &mem_methods_generic,
    .sim_control_words = 32,
    .pin_group_count = 10,
    .pin_images = images_10,
    .pin_count = dev_pins_c_count,
    .pins = dev_pins_c,
    .port_count = dev_ports_c_count,
    .ports = dev_ports_c,
    .coff_magics = magics_712,
    .space_map = space_map[5],
    .pin_iface = &iface_off_a,
    .core_pin_ops = &core_pins_ops,
    .flags_fn = nullptr,
};

// The one type here with mem_methods_ram_size, and the only user of the v6 core variant.
constexpr dev_type type_e = {
    .name = "dogwood-e",
    .core_id = core_id,
    .deriv_bit = 0x40,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = int(groups_e.size()),
    .groups = groups_e.data(),
    .region_count = dev_map_e_count,
    .regions = dev_map_e,
    .page_base = "DSPMEM",
    .methods = &mem_methods_ram_size,
    .sim_control_words = 32,
    .pin_group_count = 10,
    .pin_images = images_10,
    .pin_count = dev_pins_e_count,
    .pins = dev_pins_e,
    .port_count = dev_ports_e_count,
    .ports = dev_ports_e,
    .coff_magics = magics_712,
    .space_map = space_map[6],
    .pin_iface = &iface_off_a,
    .core_pin_ops = &core_pins_ops,
    .flags_fn = nullptr,
};

// Stands after dogwood-e because the type table follows the dev_type_index values, where
// type_dogwood_b is 7, and not the alphabet.
constexpr dev_type type_b = {
    .name = "dogwood-b",
    .core_id = core_id,
    .deriv_bit = 0x20,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = int(groups_b.size()),
    .groups = groups_b.data(),
    .region_count = dev_map_b_count,
    .regions = dev_map_b,
    .page_base = "DSPMEM",
    .methods = &mem_methods_generic,
    .sim_control_words = 32,
    .pin_group_count = 10,
    .pin_images = images_10,
    .pin_count = dev_pins_b_count,
    .pins = dev_pins_b,
    .port_count = dev_ports_b_count,
    .ports = dev_ports_b,
    .coff_magics = magics_712,
    .space_map = space_map[7],
    .pin_iface = &iface_off_a,
    .core_pin_ops = &core_pins_ops,
    .flags_fn = nullptr,
};

// The first type in slot order for which dev_type_pin_iface_on answers 1; the seven slots after it
// are enabled too, while the eight before it are off.
constexpr dev_type type_g = {
    .name = "dogwood-g",
    .core_id = core_id,
    .deriv_bit = 0x200,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = count_of(groups_g),
    .groups = groups_g,
    .region_count = dev_map_g_count,
    .regions = dev_map_g,
    .page_base = "DSPMEM",
    .methods = &mem_methods_generic,
    .sim_control_words = 32,
    .pin_group_count = 23,
    .pin_images = images_23,
    .pin_count = dev_pins_g_count,
    .pins = dev_pins_g,
    .port_count = dev_ports_g_count,
    .ports = dev_ports_g,
    .coff_magics = magics_712,
    .space_map = space_map[8],
    .pin_iface = &iface_on_none,
    .core_pin_ops = &core_pins_ops,
    .flags_fn = nullptr,
};

// Shares derivative bit 0x800 with dogwood-i and -k, so the bit selects all three. It differs from
// them in the viac pin map and in having 23 pin groups instead of 24.
constexpr dev_type type_j = {
    .name = "dogwood-j",
    .core_id = core_id,
    .deriv_bit = 0x800,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = int(groups_j.size()),
    .groups = groups_j.data(),
    .region_count = dev_map_j_count,
    .regions = dev_map_j,
    .page_base = "DSPMEM",
    .methods = &mem_methods_fixed_none,
    .sim_control_words = 32,
    .pin_group_count = 23,
    .pin_images = images_23,
    .pin_count = dev_pins_j_count,
    .pins = dev_pins_j,
    .port_count = dev_ports_j_count,
    .ports = dev_ports_j,
    .coff_magics = magics_712,
    .space_map = space_map[9],
    .pin_iface = &iface_on_3,
    .core_pin_ops = &core_pins_ops,
    .flags_fn = nullptr,
};

// Has the same memory methods and pin-interface record as dogwood-i, -j and -k, but a derivative
// bit of its own and a group table with a single DMA channel.
constexpr dev_type type_f = {
    .name = "dogwood-f",
    .core_id = core_id,
    .deriv_bit = 0x2000,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = count_of(groups_f),
    .groups = groups_f,
    .region_count = dev_map_f_count,
    .regions = dev_map_f,
    .page_base = "DSPMEM",
    .methods = &mem_methods_fixed_none,
    .sim_control_words = 32,
    .pin_group_count = 24,
    .pin_images = images_24,
    .pin_count = dev_pins_f_count,
    .pins = dev_pins_f,
    .port_count = dev_ports_f_count,
    .ports = dev_ports_f,
    .coff_magics = magics_712,
    .space_map = space_map[10],
    .pin_iface = &iface_on_3,
    .core_pin_ops = &core_pins_ops,
    .flags_fn = nullptr,
};

// The exception in several fields: mem_methods_fixed_nop, magics_709 and iface_on_2 are used by no
// other type here. Copying a neighbour's entry over it would silently lose them.
constexpr dev_type type_q = {
    .name = "dogwood-q",
    .core_id = core_id,
    .deriv_bit = 0x100,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = count_of(groups_q),
    .groups = groups_q,
    .region_count = dev_map_q_count,
    .regions = dev_map_q,
    .page_base = "DSPMEM",
    .methods = &mem_methods_fixed_nop,
    .sim_control_words = 32,
    .pin_group_count = 23,
    .pin_images = images_23,
    .pin_count = dev_pins_q_count,
    .pins = dev_pins_q,
    .port_count = dev_ports_q_count,
    .ports = dev_ports_q,
    .coff_magics = magics_709,
    .space_map = space_map[11],
    .pin_iface = &iface_on_2,
    .core_pin_ops = &core_pins_ops,
    .flags_fn = nullptr,
};

// Set up like dogwood-g, with the generic memory methods and no prescaler; the ddm group makes
// nine group rows instead of eight.
constexpr dev_type type_h = {
    .name = "dogwood-h",
    .core_id = core_id,
    .deriv_bit = 0x400,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = count_of(groups_h),
    .groups = groups_h,
    .region_count = dev_map_h_count,
    .regions = dev_map_h,
    .page_base = "DSPMEM",
    .methods = &mem_methods_generic,
    .sim_control_words = 32,
    .pin_group_count = 23,
    .pin_images = images_23,
    .pin_count = dev_pins_h_count,
    .pins = dev_pins_h,
    .port_count = dev_ports_h_count,
    .ports = dev_ports_h,
    .coff_magics = magics_712,
    .space_map = space_map[12],
    .pin_iface = &iface_on_none,
    .core_pin_ops = &core_pins_ops,
    .flags_fn = nullptr,
};

// Points at the same group rows as dogwood-k, so a change to groups_ik changes both types.
constexpr dev_type type_i = {
    .name = "dogwood-i",
    .core_id = core_id,
    .deriv_bit = 0x800,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = int(groups_ik.size()),
    .groups = groups_ik.data(),
    .region_count = dev_map_i_count,
    .regions = dev_map_i,
    .page_base = "DSPMEM",
    .methods = &mem_methods_fixed_none,
    .sim_control_words = 32,
    .pin_group_count = 24,
    .pin_images = images_24,
    .pin_count = dev_pins_i_count,
    .pins = dev_pins_i,
    .port_count = dev_ports_i_count,
    .ports = dev_ports_i,
    .coff_magics = magics_712,
    .space_map = space_map[13],
    .pin_iface = &iface_on_3,
    .core_pin_ops = &core_pins_ops,
    .flags_fn = nullptr,
};

// Differs from dogwood-i only in its name, memory map, pins, ports and space_map row.
constexpr dev_type type_k = {
    .name = "dogwood-k",
    .core_id = core_id,
    .deriv_bit = 0x800,
    .flags = type_flags,
    .reset_arg = 0,
    .group_count = int(groups_ik.size()),
    .groups = groups_ik.data(),
    .region_count = dev_map_k_count,
    .regions = dev_map_k,
    .page_base = "DSPMEM",
    .methods = &mem_methods_fixed_none,
    .sim_control_words = 32,
    .pin_group_count = 24,
    .pin_images = images_24,
    .pin_count = dev_pins_k_count,
    .pins = dev_pins_k,
    .port_count = dev_ports_k_count,
    .ports = dev_ports_k,
    .coff_magics = magics_712,
    .space_map = space_map[14],
    .pin_iface = &iface_on_3,
    .core_pin_ops = &core_pins_ops,
    .flags_fn = nullptr,
};

} // namespace
// clang-format on

const dev_type *const dev_types_sim[dev_type_count] = {
    &type_a, &type_d, &type_p, &type_m, &type_base, &type_c, &type_e, &type_b,
    &type_g, &type_j, &type_f, &type_q, &type_h,    &type_i, &type_k,
};

// This list is writable, unlike dev_types_sim, and dev_types_install replaces its contents. Until
// then it must hold the same order, because a device's type_index and the dev_type_index values
// are used as positions: type_dogwood_q is 11 and &type_q is element 11. The fifteen entries leave
// the last four of the 19 slots null, and the first null ends every walk, so dev_types_listed
// returns 15. A gap in the middle would hide the types behind it. The space maps are not filled by
// this initialiser; that takes one of the build calls.
const dev_type *dev_types[dev_type_slots] = {
    &type_a, &type_d, &type_p, &type_m, &type_base, &type_c, &type_e, &type_b,
    &type_g, &type_j, &type_f, &type_q, &type_h,    &type_i, &type_k,
};
