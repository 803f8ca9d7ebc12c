// Stand-ins for the tables that the device-type tables name but whose
// owners have not built them yet: the pin maps of the peripherals with
// edge operations.  Each owner deletes its rows here when the real table
// lands (see kernel/group_ops.h).
#include "kernel/group_ops.h"

const pin_map per_viac_pin_map = {};
const pin_map per_enc_pin_map = {};
