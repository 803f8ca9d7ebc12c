// The Qt back end as a module that dspsim loads when it opens real windows,
// so that a text-mode run never loads Qt.  The module takes the kit itself
// from the program (which exports the kit's names); it adds only the back
// end and names its start here.
#include "platform/qt/kit_qt.h"
#include "platform/qt/module/kit_qt_module.h"

extern "C" __attribute__((visibility("default"))) kit_qt_start_fn dsp_kit_qt_module_start() {
    return kit_qt_start;
}
