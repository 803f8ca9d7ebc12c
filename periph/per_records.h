// The kernel's records that the peripheral models fill: register rows,
// operations tables, clock-edge operations and register-group rows.
#pragma once

#include "kernel/reg_group.h"
