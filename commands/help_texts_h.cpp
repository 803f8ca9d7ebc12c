// Syntax lines and help texts of the commands history to where.
#include "commands/help_texts.h"

// Defines, for each command, a syntax array and a help array of text lines, both ending in nullptr
// in place of a count. The help array repeats the syntax lines by hand, so a change to a command's
// arguments has to be made in both. Braces mark the letters to type, square brackets enclose
// optional parts and a slash separates choices. The macro's extern is needed because a const
// object at namespace scope is otherwise local to its file by default, and other files could not
// link to it.
#define EXTERN_TEXT extern const char *const

// Two letters are marked here; the marked letters of the commands in this group all differ, and a
// new command should keep it so.
EXTERN_TEXT syntax_history[] = {"{HI}STORY", nullptr};
EXTERN_TEXT help_history[] = {
    "{----------- HISTORY: Execution History -----------",
    "",
    "  {HI}STORY",
    "",
    "  {history}",
    "     Disassemble the instructions executed last, the oldest first.",
    "",
    nullptr,
};

// The three signs and addr exclude each other; without any of them the command is just LI.
EXTERN_TEXT syntax_list[] = {"{LI}ST [{+}/{-}/{.}/addr]", nullptr};
// The form of the argument decides its meaning: 50 is a line of the current source file, p:50 is a
// code address, and myfile.asm@4 is a line of a named file.
EXTERN_TEXT help_list[] = {
    "{----------- LIST: List Source File Lines ----------}",
    "",
    "  {LI}ST [{+}/{-}/{.}/addr]",
    "",
    "  {list myfile.asm}",
    "     List the first lines of the source file myfile.asm.",
    "",
    "  {list myfile.asm@4}",
    "     List the lines of myfile.asm around line 4.",
    "",
    "  {list 50}",
    "     List the lines of the current source file around line 50.",
    "",
    "  {list +}",
    "     List the next lines of the current source file.",
    "",
    "  {list -}",
    "     List the lines before those listed last.",
    "",
    "  {list .}",
    "     List the lines around the current pc.",
    "",
    "  {list p:50}",
    "     List the source lines of the code at p:50.",
    "",
    nullptr,
};

// OFF is the only argument, so the bare command is what turns paging on.
EXTERN_TEXT syntax_more[] = {"{M}ORE [{OFF}]", nullptr};
EXTERN_TEXT help_more[] = {
    "{----------- MORE: Session Paging Control -----------}",
    "",
    "  {M}ORE [{OFF}]",
    "",
    "  {more}",
    "     Stop the session output after each full page until a key is pressed.",
    "",
    "  {more off}",
    "     Print the session output without stopping.",
    "",
    nullptr,
};

// Unlike step and trace, next offers no cycle unit: it counts lines or instructions only.
EXTERN_TEXT syntax_next[] = {"{N}EXT [count][{LI}(lines)/{IN}(inst)] [{H}(halt at breakpoints)]", nullptr};
// A breakpoint ends the run early only when h is given, which is why the second example spells it
// out.
EXTERN_TEXT help_next[] = {
    "{----------- NEXT: Step Over Subroutine Calls -----------}",
    "",
    "  {N}EXT [count][{LI}(lines)/{IN}(inst)] [{H}(halt at breakpoints)]",
    "",
    "  {next }",
    "     Step one source line or instruction; a subroutine call is run",
    "     through to its return as one step.",
    "",
    "  {next 3 h}",
    "     Step three times, stopping early at a breakpoint.",
    "",
    nullptr,
};

// One element for each form: a bare pathname sets the path, + adds to it and - clears it. With no
// argument the first form shows the path.
EXTERN_TEXT syntax_path[] = {
    "{P}ATH [pathname]",
    "{P}ATH + [pathname][,pathname,...]",
    "{P}ATH -",
    nullptr,
};
// The doubled backslash is C escaping; the user sees \sim.
EXTERN_TEXT help_path[] = {
    "{----------- PATH: Specify Default Pathname -----------}",
    "",
    "  {P}ATH [pathname]",
    "  {P}ATH + [pathname][,pathname,...]",
    "  {P}ATH -",
    "",
    "  {path \\sim}",
    "     Search the directory \\sim for files.",
    "",
    "  {path + \\sim}",
    "     Add the directory \\sim to the search path.",
    "",
    "  {path}",
    "     Show the search path.",
    "",
    "  {path -}",
    "     Clear the search path.",
    "",
    nullptr,
};

// The optional letter changes what the command does, so quit and quit e are not variants of one
// action.
EXTERN_TEXT syntax_quit[] = {"{Q}UIT [{E}(enable)/{D}(disable)]", nullptr};
// Only the bare form ends the session at once. With e or d the command sets what a failing macro
// command does later.
EXTERN_TEXT help_quit[] = {
    "{----------- QUIT: Quit Simulator Session -----------}",
    "",
    "  {Q}UIT [{E}(enable)/{D}(disable)]",
    "",
    "  {quit}",
    "     End the simulator session.",
    "",
    "  {quit e}",
    "     End the session when a command of a macro file fails.",
    "",
    "  {quit d}",
    "     Keep the session going when a command of a macro file fails.",
    "",
    nullptr,
};

// The final dots mean that registers and addresses may be repeated and mixed after one radix
// letter.
EXTERN_TEXT syntax_radix[] = {
    "{R}ADIX [{B}(bin)/{D}(dec)/{F}(frc or flt)/{H}(hex)/{U}(uns)] [reg[_block]/addr[_block]]...",
    nullptr,
};
// Whether operands follow decides the effect: radix h alone changes how constants are read, while
// radix f x0 x1 changes how those two registers are shown.
EXTERN_TEXT help_radix[] = {
    "{----------- RADIX: Change Input or Display Radix --------}",
    "",
    "  {R}ADIX [{B}(bin)/{D}(dec)/{F}(frc or flt)/{H}(hex)/{U}(uns)] [reg[_block]/addr[_block]]...",
    "",
    "  {radix}",
    "     Show the default radix of constants in expressions.",
    "",
    "  {radix h}",
    "     Read constants without a radix prefix as hexadecimal.",
    "",
    "  {radix f x0  x1}",
    "     Show x0 and x1 as fractions.",
    "",
    "  {radix d x:0..10 p:0..10}",
    "     Show x:0 to x:10 and p:0 to p:10 in decimal.",
    "",
    "  {radix u x0 x1}",
    "     Show x0 and x1 as unsigned decimal numbers.",
    "",
    nullptr,
};

// Input and output have separate lines because the file switches apply only to files that are
// written; stdin has just a file name or OFF.
EXTERN_TEXT syntax_redirect[] = {
    "{RED}IRECT {STDIN} {OFF}/file",
    "{RED}IRECT {STDOUT}/{STDERR} {OFF}/file [{-A}/{-O}/{-C}]",
    "{RED}IRECT [{OFF}]",
    nullptr,
};
// The three switches differ only if the file already exists: -o replaces its contents, -a adds to
// the end and -c cancels the command.
EXTERN_TEXT help_redirect[] = {
    "{----------- REDIRECT: Redirect stdin/stdout/stderr for C Programs -----------}",
    "",
    "  {RED}IRECT {STDIN} {OFF}/file",
    "  {RED}IRECT {STDOUT}/{STDERR} {OFF}/file [{-A}/{-O}/{-C}]",
    "  {RED}IRECT [{OFF}]",
    "",
    "  {redirect stdin input}",
    "     The C program reads its standard input from the file input.",
    "",
    "  {redirect stdout output.txt}",
    "     The C program writes its standard output to the file output.txt.",
    "",
    "  {redirect stderr errors}",
    "     The C program writes its standard error output to the file errors.",
    "",
    "  {redirect stdout output -o}",
    "     Overwrite the file output if it exists.",
    "",
    "  {redirect stdout output -a}",
    "     Append to the file output if it exists.",
    "",
    "  {redirect stdout output -c}",
    "     Cancel the command if the file output exists.",
    "",
    nullptr,
};

// RE is marked for reset, RED for redirect and R for radix. Each is the start of the next longer
// one, so shortening one of them would make it clash with another.
EXTERN_TEXT syntax_reset[] = {"{RE}SET {S}(state)/{D}(device) [{M}n]", nullptr};
// The letter is not optional, as the two resets differ greatly in reach: d acts like the reset
// pin, while s also drops breakpoints, I/O files and symbols. In m2 the number is the operating
// mode.
EXTERN_TEXT help_reset[] = {
    "{----------- RESET: Reset Device or Simulator State -----------",
    "",
    "  {RE}SET {S}(state)/{D}(device) [{M}n]",
    "",
    "  {reset d m2}",
    "     Reset the device as its reset pin does, in operating mode 2.",
    "",
    "  {reset s}",
    "     Reset the whole simulator state of the device: registers, memory,",
    "     breakpoints, I/O files and symbols.",
    "",
    nullptr,
};

// ST belongs to step, STR to streams and SY to system.
EXTERN_TEXT syntax_step[] = {
    "{ST}EP [count] [{CY}(cycles)/{LI}(lines)/{IN}(inst)] [{H}(halt at breakpoints)]",
    nullptr,
};
// The $ marks a hexadecimal count, so step $50 runs 80 instructions. The display is shown once at
// the end, however large the count is.
EXTERN_TEXT help_step[] = {
    "{----------- STEP: Step Through DSP Program -----------}",
    "",
    "  {ST}EP [count] [{CY}(cycles)/{LI}(lines)/{IN}(inst)] [{H}(halt at breakpoints)]",
    "",
    "  {step }",
    "     Execute one instruction (or source line) and show the display.",
    "",
    "  {step $50}",
    "     Execute $50 instructions, then show the display.",
    "",
    "  {step 20 cy}",
    "     Execute 20 clock cycles.",
    "",
    "  {step 20 li h}",
    "     Execute 20 source lines, stopping early at a breakpoint.",
    "",
    "  {step 20 in h}",
    "     Execute 20 instructions, stopping early at a breakpoint.",
    "",
    nullptr,
};

// Takes the same e and d letters as quit, though here they switch the serving of the C program's
// input and output.
EXTERN_TEXT syntax_streams[] = {"{STR}EAMS [{E}(enable)/{D}(disable)]", nullptr};
EXTERN_TEXT help_streams[] = {
    "{----------- STREAMS: Enable/Disable Handling of I/O for C Programs -----------}",
    "",
    "  {STR}EAMS [{E}(enable)/{D}(disable)]",
    "",
    "  {streams e}",
    "     Serve the file and terminal input and output of the C program.",
    "",
    "  {streams d}",
    "     Leave the input and output requests of the C program unserved.",
    "",
    nullptr,
};

// The -c switch stands before the system command, which keeps it apart from the parameters that
// follow the command name.
EXTERN_TEXT syntax_system[] = {"{SY}STEM [[{-c}] system_command [parameter_list]]", nullptr};
// The lines dir, del and exit in the last example are typed to the command interpreter and not to
// the simulator, so they stand without the word system.
EXTERN_TEXT help_system[] = {
    "{----------- SYSTEM: Execute System Command -----------}",
    "",
    "  {SY}STEM [[{-c}] system_command [parameter_list]]",
    "",
    "  {system dir}",
    "     Run the system command dir and wait for a key before going on.",
    "",
    "  {system dir *.io}",
    "     Run the system command dir with the parameter *.io.",
    "",
    "  {system -c dir *.io}",
    "     Run the system command and go on without waiting for a key.",
    "",
    "  {system }",
    "     Start the command interpreter and type commands to it, such as:",
    "  {dir *.io}",
    "  {del he.io}",
    "  {exit}",
    "     exit ends the command interpreter and returns to the simulator.",
    "",
    nullptr,
};

// The arguments match those of step, so a change to the units or to h belongs in both texts.
EXTERN_TEXT syntax_trace[] = {
    "{T}RACE [count] [{CY}(cycles)/{LI}(lines)/{IN}(inst)] [{H}(halt at breakpoints)]",
    nullptr,
};
// The difference from step is how often the display appears: trace 20 shows it 20 times, step 20
// once.
EXTERN_TEXT help_trace[] = {
    "{----------- TRACE: Trace Through DSP Program -----------}",
    "",
    "  {T}RACE [count] [{CY}(cycles)/{LI}(lines)/{IN}(inst)] [{H}(halt at breakpoints)]",
    "",
    "  {trace }",
    "     Execute one instruction and show the display.",
    "",
    "  {trace 20}",
    "     Execute 20 instructions, showing the display after each one.",
    "",
    "  {trace 20 h}",
    "     The same, stopping early at a breakpoint.",
    "",
    "  {trace 10 cy}",
    "     Execute 10 clock cycles, showing the display after each one.",
    "",
    "  {trace 10 li}",
    "     Execute 10 source lines, showing the display after each one.",
    "",
    "  {trace 10 in}",
    "     Execute 10 instructions, showing the display after each one.",
    "",
    nullptr,
};

// The braces around the C expression are part of what is typed. They are written with a $ in
// front, which sets them apart from the plain braces used for marking.
EXTERN_TEXT syntax_type[] = {"{TY}PE {${}c_expression{$}}", nullptr};
EXTERN_TEXT help_type[] = {
    "{----------- TYPE: Display The Result Type of C Expression -----------}",
    "",
    "  {TY}PE {${}c_expression{$}}",
    "",
    "  {type ${count$}}",
    "     Show the C type of the variable count.",
    "",
    "  {type ${0.5+i$}}",
    "     Show the C type of the expression 0.5+i.",
    "",
    nullptr,
};

// The breakpoint letter is optional here as well; without it the examples promise no early stop.
EXTERN_TEXT syntax_until[] = {"{U}NTIL line/addr [{H}(halt at breakpoints)]", nullptr};
// The @ joins two kinds of pairs: a file and a line, as in myfile.asm@4, or a section and a label,
// as in sec3@lab_c. A bare number is a source line, and an address needs its memory space, as in
// p:50.
EXTERN_TEXT help_until[] = {
    "{----------- UNTIL: Go Until Address -----------}",
    "",
    "  {U}NTIL line/addr [{H}(halt at breakpoints)]",
    "",
    "  {until 5}",
    "     Run until the code of line 5 of the current source file is reached.",
    "",
    "  {until myfile.asm@4}",
    "     Run until the code of line 4 of myfile.asm is reached.",
    "",
    "  {until p:50 h}",
    "     Run until p:50 is reached, stopping early at a breakpoint.",
    "",
    "  {until lab_d}",
    "     Run until the label lab_d is reached.",
    "",
    "  {until sec3@lab_c}",
    "     Run until the label lab_c of section sec3 is reached.",
    "",
    nullptr,
};

// UP is marked in full because the single letter U stands for until.
EXTERN_TEXT syntax_up[] = {"{UP} [n]", nullptr};
// Leaving out n is the same as 1: up selects the direct caller, and up 3 goes three calls further.
EXTERN_TEXT help_up[] = {
    "{----------- UP: Move Up the C Function Call Stack -----------}",
    "",
    "  {UP} [n]",
    "",
    "  {up}",
    "     Select the frame of the function that called the selected one.",
    "",
    "  {up 3}",
    "     Select the frame three calls further up the call stack.",
    "",
    nullptr,
};

// The three letters name the modes directly; without one the command moves on to the next mode.
EXTERN_TEXT syntax_view[] = {"{V}IEW [{A}(assembly)/{S}(source)/{R}(register)]", nullptr};
EXTERN_TEXT help_view[] = {
    "{----------- VIEW: Select Display Mode -----------}",
    "",
    "  {V}IEW [{A}(assembly)/{S}(source)/{R}(register)]",
    "",
    "  {view a}",
    "     Show the disassembled code around the pc above the session.",
    "",
    "  {view s}",
    "     Show the source lines around the pc above the session.",
    "",
    "  {view r}",
    "     Show the session only, with the register display.",
    "",
    "  {view}",
    "     Switch to the next display mode.",
    "",
    nullptr,
};

EXTERN_TEXT syntax_wait[] = {"{W}AIT [count(seconds)]", nullptr};
// No example follows, so the unit of the count, seconds, is given in the syntax line alone.
EXTERN_TEXT help_wait[] = {
    "{----------- WAIT: Wait Specified Time -----------}",
    "",
    "  {W}AIT [count(seconds)]",
    "",
    nullptr,
};

// The first form sets an item and the second removes it. The item number wn is optional in both,
// and WAT is marked because W alone stands for wait and WH for where.
EXTERN_TEXT syntax_watch[] = {
    "{WAT}CH [{#}wn] [radix] reg/addr/expression/{${}c_expression{$}}",
    "{WAT}CH [{#}wn] {OFF}",
    nullptr,
};
// One of these lines contains a percent sign, in (count+1)%total, so the texts have to be printed
// as plain strings; used as a printf format, that line would be read as a conversion. The off
// examples differ in reach: with #3 one item goes, without a number all of them do.
EXTERN_TEXT help_watch[] = {
    "{----------- WATCH: Set, Modify, View, or Clear Watch Item -----------}",
    "",
    "  {WAT}CH [{#}wn] [radix] reg/addr/expression/{${}c_expression{$}}",
    "  {WAT}CH [{#}wn] {OFF}",
    "",
    "  {watch r0}",
    "     Show the value of r0 with every display.",
    "",
    "  {watch x:0}",
    "     Show the word at x:0 with every display.",
    "",
    "  {watch ${(count+1)%total$}}",
    "     Show the value of the C expression with every display.",
    "",
    "  {watch h ${count/2$}}",
    "     Show the value of the C expression in hexadecimal.",
    "",
    "  {watch b ${flag$}}",
    "     Show the C variable flag in binary.",
    "",
    "  {watch r0+x:0}",
    "     Show the sum of r0 and the word at x:0.",
    "",
    "  {watch}",
    "     Show the watch list.",
    "",
    "  {watch #3 off}",
    "     Remove watch item 3.",
    "",
    "  {watch off}",
    "     Remove all watch items.",
    "",
    nullptr,
};

// The sign of n chooses the end of the call stack to count from.
EXTERN_TEXT syntax_where[] = {"{WH}ERE [[+/-]n]", nullptr};
// With eight frames, where 3 shows the three nearest the current function and where -5 the other
// five, so the two together cover the whole stack.
EXTERN_TEXT help_where[] = {
    "{----------- WHERE: Display C Function Call Stack -----------}",
    "",
    "  {WH}ERE [[+/-]n]",
    "",
    "  {where}",
    "     Show every frame of the C function call stack.",
    "",
    "  {where 3}",
    "     Show the three innermost frames.",
    "",
    "  {where -5}",
    "     Show the five outermost frames.",
    "",
    nullptr,
};
