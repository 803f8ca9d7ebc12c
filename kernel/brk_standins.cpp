// Interim services of the windowed front end that the halt check calls.
// They are weak, so the real definitions replace them as their subsystems
// land; delete each line then.
#include "kernel/brk_point.h"

__attribute__((weak)) void gui_refresh_all_windows() {}
