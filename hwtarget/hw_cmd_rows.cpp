// The hardware debuggers' own command rows: the command converter commands
// (cchange ... ctrace), force and host.  The command table installs their
// hardware parse functions (hw_cmd_table.cpp).
#include "hwtarget/hw_cmd_rows.h"

namespace {

// Defines constant rows that serve as templates, together with their syntax and help texts.
// build() in hw_cmd_table.cpp copies each one, sets the device-list mode and running flag again,
// and puts in the parse function that apply_form() finds by the row's name. The rows themselves
// keep refused(), whose null result means that there is no action to run. They hold pointers into
// the text arrays, which have static storage and so stay valid for the rows and for their copies.
const cmd_action *refused() {
    return nullptr;
}

// One converter row: its syntax line, and a help text of the title line,
// an empty line and the syntax line again.
struct cc_text {
    // One text line and the terminating null. A second syntax line needs a larger array, since the
    // extra initializer would not compile.
    const char *syntax[2];
    // The fourth place is for the null that ends the list. A fourth text line would compile and
    // take that place, leaving the help without an end.
    const char *help[4];
};

// clang-format off
constexpr cc_text cc_cchange  = {{"{CC}HANGE [dev_list] [{FLAG}/{XPTR}/{YPTR}/addr[_block] [expression]]...", nullptr},
                                 {"  {------ CCHANGE: Change Command Converter Flag or Memory Value ------", "", "  {CC}HANGE [dev_list] [{FLAG}/{XPTR}/{YPTR}/addr[_block] [expression]]...", nullptr}};
constexpr cc_text cc_cdisplay = {{"{CD}ISPLAY [dev_list] {FLAG}/{XPTR}/{YPTR}/addr_block...", nullptr},
                                 {"  {------- CDISPLAY: Display Command Converter Memory -------", "", "{CD}ISPLAY [dev_list] {FLAG}/{XPTR}/{YPTR}/addr_block...", nullptr}};
constexpr cc_text cc_cforce   = {{"{CF}ORCE [dev_list] {R}(reset)/{B}(break)/{D}(debug mode)/{U}(user mode)", nullptr},
                                 {"  {------- CFORCE: Assert Reset of Break on a Command Converter -------", "", "{CF}ORCE [dev_list] {R}(reset)/{B}(break)/{D}(debug mode)/{U}(user mode)", nullptr}};
constexpr cc_text cc_cgo      = {{"{CG}O [dev_list] [(from) location]", nullptr},
                                 {"  {------- CGO: Execute Command Converter Emport sequence -------", "", "{CG}O [dev_list] [(from) location]", nullptr}};
constexpr cc_text cc_cload    = {{"{CL}OAD [dev_list] file", nullptr},
                                 {"  {------- CLOAD: Load Command Converter Emport sequence -------", "", "{CL}OAD [dev_list] file", nullptr}};
// The syntax names one device here, where the other converter commands take a device list; the row
// below carries mode 1 to match.
constexpr cc_text cc_csave    = {{"{CS}AVE [dev_num] addr_block file [{-A}/{-O}/{-C}]", nullptr},
                                 {"  {------- CSAVE: Save Command Converter Memory To A File -------", "", "{CS}AVE [dev_num] addr_block file [{-A}/{-O}/{-C}]", nullptr}};
constexpr cc_text cc_cstep    = {{"{CST}EP [dev_list] [count]", nullptr},
                                 {"  {------- CSTEP: Single Step Command Converter Emport sequence -------", "", "{CST}EP [dev_list] [count]", nullptr}};
constexpr cc_text cc_ctrace   = {{"{CT}RACE [dev_list] [count]", nullptr},
                                 {"  {------- CTRACE: Trace Command Converter Emport sequence -------", "", "{CT}RACE [dev_list] [count]", nullptr}};

// The help of host and force is too long for cc_text, so their texts are arrays sized by their
// initializers. They still need the closing null, as no length goes into the row.
constexpr const char *syntax_host[] = {"{HO}ST [{TIMEOUT} timeout/{IO} address/{CLOCK} frequency/{RECONNECT}]", nullptr};
constexpr const char *help_host[] = {
    "  {----------- HOST: Set Host Interface Parameters --------}", "",
    "  {HO}ST [{TIMEOUT} timeout/{IO} address/{CLOCK} frequency]", "",
    "  {host}", "  Display the current host parameter settings", "",
    "  {host timeout 2}", "  Change host timeout to 2 seconds", "",
    "  {host clock 16}", "  Configure the host to communicate with a target running at 16 kHz", "",
    "  {host io 300}", "  Change host interface base io address to 300", "",
    "  {host reconnect}", "  Close the connection to the Relay and open it again", "", nullptr};
constexpr const char *syntax_force[] = {"{F}ORCE [dev_list] {R}(reset)/{B}(break)/{RU}(reset user mode)/{S}(reset system)/{L}(clear driver locks)", nullptr};
constexpr const char *help_force[] = {
    "  {----------- FORCE: Assert Reset of Break on a Device -----------", "",
    "  {F}ORCE [dev_list] {R}(reset)/{B}(break)/{RU}(reset user mode)/{S}(reset system)/{L}(clear driver locks)", "",
    "  {force ru}", "  Force a reset on the current default target DSP.  This will reset",
    "  the target DSP into the operating mode specified by the MODA and", "  MODB pins.", "",
    "  {force b}", "  Force the current default target DSP into debug mode.", "",
    "  {force r}", "  Force a reset on the current default target DSP with the debug",
    "  request pin asserted.  This will reset the target DSP into the", "  debug mode.", "",
    "  {force s}", "  Force a reset on the current default command converter followed",
    "  by a reset of the target DSP with the debug request pin asserted.",
    "  This will reset the target DSP into the debug mode.", "",
    "  {force l}", "  Clear device driver locks.", nullptr};
// clang-format on

} // namespace

// The parse functions of these rows refuse every line until the table
// installs the commands' own.
// clang-format off
const cmd_row cmd_row_cchange  = {.name = "cchange",  .abbrev = "cc",  .topic = "cchange",  .syntax = cc_cchange.syntax,  .help = cc_cchange.help,  .parse = refused, .dev_list_mode = 2, .while_running = 1};
// The abbreviation repeats the letters in braces in the command's syntax line, here {CD} and cd,
// so the two must change together.
const cmd_row cmd_row_cdisplay = {.name = "cdisplay", .abbrev = "cd",  .topic = "cdisplay", .syntax = cc_cdisplay.syntax, .help = cc_cdisplay.help, .parse = refused, .dev_list_mode = 2, .while_running = 1};
// The mode and running flag written here do not reach the hardware table by themselves: build()
// sets both from hw_cmd_specs, where the same values stand. A change has to be made there as well.
const cmd_row cmd_row_cforce   = {.name = "cforce",   .abbrev = "cf",  .topic = "cforce",   .syntax = cc_cforce.syntax,   .help = cc_cforce.help,   .parse = refused, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_cgo      = {.name = "cgo",      .abbrev = "cg",  .topic = "cgo",      .syntax = cc_cgo.syntax,      .help = cc_cgo.help,      .parse = refused, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_cload    = {.name = "cload",    .abbrev = "cl",  .topic = "cload",    .syntax = cc_cload.syntax,    .help = cc_cload.help,    .parse = refused, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_csave    = {.name = "csave",    .abbrev = "cs",  .topic = "csave",    .syntax = cc_csave.syntax,    .help = cc_csave.help,    .parse = refused, .dev_list_mode = 1, .while_running = 1};
// cs already belongs to csave, so cstep is told apart by a third letter.
const cmd_row cmd_row_cstep    = {.name = "cstep",    .abbrev = "cst", .topic = "cstep",    .syntax = cc_cstep.syntax,    .help = cc_cstep.help,    .parse = refused, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_ctrace   = {.name = "ctrace",   .abbrev = "ct",  .topic = "ctrace",   .syntax = cc_ctrace.syntax,   .help = cc_ctrace.help,   .parse = refused, .dev_list_mode = 2, .while_running = 1};
const cmd_row cmd_row_force    = {.name = "force",    .abbrev = "f",   .topic = "force",    .syntax = syntax_force,       .help = help_force,       .parse = refused, .dev_list_mode = 0, .while_running = 1};
// These constants have external linkage only because hw_cmd_rows.h declares them extern before
// this point. Without that include each would be private to this source file, and the table could
// not link to it.
const cmd_row cmd_row_host     = {.name = "host",     .abbrev = "ho",  .topic = "host",     .syntax = syntax_host,        .help = help_host,        .parse = refused, .dev_list_mode = 0, .while_running = 1};
// clang-format on
