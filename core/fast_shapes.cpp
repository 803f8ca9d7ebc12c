// Shape handlers of the fast run: the choice of a shape for a decode and
// the handlers (see core/fast_shapes.h).
#include "core/fast_shapes.h"

void fsim_shape_choose(fsim_entry &) {}
