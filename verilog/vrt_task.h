// The run-time through which the generated hardware models (the Viterbi
// accelerator and the cipher coprocessor) call the simulator's Verilog user
// tasks, numbered as the Verilog task/function interface numbers them.
//
// A call site fills the one global argument table in place, publishes its
// model's time and calls vrt_call_task; the dispatcher finds the task by name
// in vrt_task_table and calls its routine, which reads and writes its
// arguments through the accessors.  Everything here is process-wide and
// shared by every model instance: one task call is in progress at a time.
//
//   vrt_params[n - 1] = argument n:  { width, kind, value_lo, value_hi }
#pragma once

#include <cstdint>
#include <cstdio>

// Kinds of an argument: an expression passes its value in only, a variable
// (a whole register of the model) is copied back by the call site.
enum vrt_param_kind : uint32_t {
    vrt_readonly = 10,
    vrt_readwrite = 11,
};

// Why a task routine is called.
enum vrt_reason : int32_t {
    vrt_reason_call = 3,            // the task statement executes
    vrt_reason_finish = 9,          // the simulation finishes
    vrt_reason_end_of_compile = 16, // the model has been created
};

// Task type of a row of the task table; 0 ends the table.
constexpr int16_t vrt_user_task = 1;

struct vrt_param {
    uint32_t width;    // declared bit width of the actual argument
    uint32_t kind;     // vrt_param_kind; any other value refuses access
    uint32_t value_lo; // bits 0-31 of the value
    uint32_t value_hi; // bits 32-63; 0 for values of up to 32 bits
};

constexpr int vrt_param_max = 512;

extern vrt_param vrt_params[vrt_param_max];
extern int32_t vrt_param_count; // arguments of the call in progress
extern uint32_t vrt_time;       // model time published to the routines

// Accessors of the routines.  An argument number outside 1..vrt_param_count
// (and beyond the table), or an argument of another kind, reads as 0 and is
// not written; nothing is reported.  Only read-write arguments are written.
uint32_t vrt_getp(int32_t n);
// Low word of argument n, its high word through *high; 0 with *high left
// alone when high is null or the argument is refused.
uint32_t vrt_getlongp(uint32_t *high, int32_t n);
int vrt_putp(int32_t n, uint32_t value_lo); // the high word stays
int vrt_putlongp(int32_t n, uint32_t value_lo, uint32_t value_hi);

// Routines of a task take (row data, reason); their result is not read.
using vrt_task_routine = int (*)(int32_t data, int32_t reason);

struct vrt_task_cell {
    int16_t type;             // vrt_user_task; 0 ends the table
    int16_t data;             // handed to the routines
    vrt_task_routine checktf; // never called
    vrt_task_routine sizetf;  // never called
    vrt_task_routine calltf;  // called for reason 3; may be null
    vrt_task_routine misctf;  // called for every other reason; may be null
    const char *name;         // with the leading "$", compared exactly
};

constexpr int vrt_task_rows = 6; // five tasks and the end row
extern const vrt_task_cell vrt_task_table[vrt_task_rows];

// Calls the routine of the task named `task` in vrt_task_table.  `file` and
// `line` name the Verilog statement and serve the diagnostics only.
void vrt_call_task(const char *file, int line, const char *task, int32_t reason);
// The same over another table (ended by a row of type 0).
void vrt_dispatch(const vrt_task_cell *table, const char *file, int line, const char *task,
                  int32_t reason);

// The element index that a generated Verilog memory access uses: the index
// itself when low <= index <= high, otherwise high, after an error report.
int32_t vrt_check_index(const char *file, int line, int32_t low, int32_t high, int32_t index);

// The sink of every run-time diagnostic.  It writes nothing and returns 1:
// the run-time is silent and no diagnostic stops a model.  A program or test
// that wants to see the diagnostics sets vrt_report_hook, which then receives
// each formatted text with the stream it was meant for.
int vrt_report(FILE *stream, const char *format, ...) __attribute__((format(printf, 2, 3)));
using vrt_report_fn = void (*)(FILE *stream, const char *text);
extern vrt_report_fn vrt_report_hook;
