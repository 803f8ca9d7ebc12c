// The extra help topics of the device types: the port names, the interrupt
// vector lists, the operating-mode and modifier summaries, the memory
// paging text and the generated stack-extension listing.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/core_support_impl.h"

namespace {

// Supplies the help topics as tables, one for each device variant, whose entries either point to
// fixed text or name a function that generates it. The interrupt lists are the generated part kept
// here: a wrapper picks a record and a letter, and build_int_list merges the vector tables for
// that letter, formats the entries and lays them out in two columns. Each list is built on its
// first request and kept in static storage, so later requests return the same lines. Fixed and
// built texts alike are arrays of line pointers closed by a null.
constexpr const char *port_lines[] = {
    "addr or abus or porta :Port A address",
    "data or dbus or portd :Port A data",
    "imc                   :Interrupt and Mode Control Pins",
    "ctrl                  :Bus Control Signals",
    nullptr,
};

// The mode number is MC MB MA read as a binary number: mode 5 is 1 0 1. Only mode 0 has a
// different reset vector. The closing null is the only sign of the end, so new rows go before it.
constexpr const char *mode_lines[] = {
    "  Mode      MC MB MA   Reset Vector   Initial Chip Operating Mode",
    "+------+-------------+--------------+---------------------------------+",
    "   0         0  0  0   $8000          Expanded mode",
    "   1         0  0  1   $0400          Normal Mode",
    "   2         0  1  0   $0400          Normal Mode",
    "   3         0  1  1   $0400          Normal Mode",
    "   4         1  0  0   $0400          Normal Mode",
    "   5         1  0  1   $0400          Normal Mode",
    "   6         1  1  0   $0400          Normal Mode",
    "   7         1  1  1   $0400          Normal Mode",
    nullptr,
};

// In the plain modulo rows the modulus is the register value plus one: $7FFF is 32,767 and gives
// 32,768. In the wrap-around rows $8001 is the case n = 1, which gives modulo 2.
constexpr const char *mod_lines[] = {
    "  MMMMMM   Address Calculation Arithmetic",
    "+--------+-------------------------------------+",
    "  0000   Reverse Carry (Bit Reversed Update)",
    "  0001   Modulo      2  ",
    "  0002   Modulo      3  ",
    "   .         .       .",
    "   n     Modulo     n+1 ",
    "   .         .       .",
    "  7FFF   Modulo   32,768",
    "  8001   Multiple Wrap-Around Modulo 2",
    "   .     Reserved",
    "  8000+(2**n)-1\tMultiple Wrap-Around Modulo 2**n",
    "   .     Reserved",
    "  FFFF   Linear   (Modulo 2**24)",
    "  All other combinations are reserved",
    nullptr,
};

// The sizes in the text fit together: the common 32K and four pages of 32K make the 160K limit.
// Only the tables that include TOPIC_PAGING show it.
constexpr const char *paging_lines[] = {
    " DSP Memory Paging ",
    "----------------------------------------------------------",
    "The DSP dogwood Core can only address 64Kx24 of program space.",
    "The current DSP application exceeds this limits resulting",
    "in the implementation of a program paging method. The paging",
    "mode method defines a common 32Kx24 shared across all address",
    "pages from $0000 to $7FFF. The remaining 32Kx24 of program",
    "address space is divided into 8Kx24 block. A Page Configuration",
    "Register is required to select which of the 8Kx24 blocks that",
    "is contained in the DSP memory map at any given time. The Page",
    "Configuration Register physically resides in the DSP Debug Module",
    "The register definition defines up to 4 pages of 32Kx24 program",
    "memory with an upper limit of 160K of program space. PCR is a ",
    "16-bit read/write register which controls the paging mechanism.",
    "The PCR is cleared at reset.",
    "In the simulator the active page is always referred to as p or",
    "pi (P internal), whichever page the PCR selects.",
    "The change, display and load commands reach every page",
    "explicitly as pa, pb, pc and pd for pages 0 to 3, whichever",
    "page is active.",
    nullptr,
};

// ------------------------------------------------ interrupt vector lists

struct vector_name {
    // An even offset from the vector base. Half of it indexes the names array, so an odd value
    // would fall on the same place as the even one below it. As a byte it can't index past the 128
    // names.
    uint8_t vector;
    const char *text;
};

// Entered first for every list, so a later table may replace any of these names.
constexpr vector_name core_vectors[] = {
    {.vector = 0x00, .text = "Hardware RESET"},  {.vector = 0x02, .text = "Stack Error"},
    {.vector = 0x04, .text = "Illegal Instruction"}, {.vector = 0x06, .text = "Debug Request"},
    {.vector = 0x08, .text = "Trap"},
};

// Used for both A and B. The highest vector named is $64, so $66 to $72 are printed as reserved in
// those lists.
constexpr vector_name list_a[] = {
    {.vector = 0x10, .text = "IRQA"},
    {.vector = 0x12, .text = "IRQB"},
    {.vector = 0x14, .text = "IRQC"},
    {.vector = 0x24, .text = "TIMER 0 Compare"},
    {.vector = 0x26, .text = "TIMER 0 Overflow"},
    {.vector = 0x28, .text = "TIMER 1 Compare"},
    {.vector = 0x2a, .text = "TIMER 1 Overflow"},
    {.vector = 0x2c, .text = "TIMER 2 Compare"},
    {.vector = 0x2e, .text = "TIMER 2 Overflow"},
    {.vector = 0x30, .text = "RSI0 Receive Data"},
    {.vector = 0x32, .text = "RSI0 Receive With Excpt."},
    {.vector = 0x34, .text = "RSI0 Receive Last Slot"},
    {.vector = 0x36, .text = "RSI0 Transmit Data"},
    {.vector = 0x38, .text = "RSI0 Transmit With Excp."},
    {.vector = 0x3a, .text = "RSI0 Transmit Last Slot"},
    {.vector = 0x40, .text = "RSI1 Receive Data"},
    {.vector = 0x42, .text = "RSI1 Receive With Exception"},
    {.vector = 0x44, .text = "RSI1 Receive Last Slot"},
    {.vector = 0x46, .text = "RSI1 Transmit Data"},
    {.vector = 0x48, .text = "RSI1 Transmit with Exception"},
    {.vector = 0x4a, .text = "RSI1 Transmit Last Slot"},
    // The host interface raises receive and transmit at its vector offset
    // $60, and its command at 2 x HV of cvr, $64 after reset.
    {.vector = 0x60, .text = "Host Receive Data Full"},
    {.vector = 0x62, .text = "Host Transmit Data Empty"},
    {.vector = 0x64, .text = "Default Host Command"},
};

// The one vector that list B has beyond list A.
constexpr vector_name list_b_extra[] = {{.vector = 0x16, .text = "IRQD"}};

// Complete on its own apart from the core vectors. It shares no table with the other lists, so a
// change to a common name has to be repeated here.
constexpr vector_name list_c[] = {
    {.vector = 0x0a, .text = "NMI from MCU CLKM"},
    {.vector = 0x10, .text = "IRQA"},
    {.vector = 0x12, .text = "IRQB"},
    {.vector = 0x14, .text = "IRQC"},
    {.vector = 0x16, .text = "IRQD"},
    {.vector = 0x24, .text = "DSC Time Slot (Codec sync'd)"},
    {.vector = 0x28, .text = "Encryption - Algorithm Complete"},
    {.vector = 0x30, .text = "BBIF Rx"},
    {.vector = 0x32, .text = "BBIF Tx"},
    {.vector = 0x34, .text = "BBIF Rx ABU (DMA)"},
    {.vector = 0x36, .text = "BBIF - NMI (BBIF starvation)"},
    {.vector = 0x40, .text = "RSI Receive Data"},
    {.vector = 0x42, .text = "RSI Receive With Exception"},
    {.vector = 0x44, .text = "RSI Receive Last Slot"},
    {.vector = 0x46, .text = "RSI Transmit Data"},
    {.vector = 0x48, .text = "RSI Transmit with Exception"},
    {.vector = 0x4a, .text = "RSI Transmit Last Slot"},
    {.vector = 0x54, .text = "TIMER 0 Compare"},
    {.vector = 0x56, .text = "TIMER 0 Overflow"},
    {.vector = 0x58, .text = "TIMER 1 Compare"},
    {.vector = 0x5a, .text = "TIMER 1 Overflow"},
    {.vector = 0x5c, .text = "TIMER 2 Compare"},
    {.vector = 0x5e, .text = "TIMER 2 Overflow"},
    {.vector = 0x60, .text = "Rx from L1 Timer (thru XINT)"},
    {.vector = 0x62, .text = "Frame from L1 Timer (thru XINT)"},
    {.vector = 0x64, .text = "Tx from L1 Timer (thru XINT)"},
    {.vector = 0x66, .text = "Reserved from L1 Timer"},
    {.vector = 0x70, .text = "VIAV Processong complete"},
    {.vector = 0x72, .text = "VIAC Err Interrupt"},
};

// Shared by D and E, so an edit changes both lists. It covers offsets from $40 to $68 and leaves
// $4E free for the table that follows it.
constexpr vector_name list_sap_bbp_mdi[] = {
    {.vector = 0x40, .text = "SAP Receive Data"},
    {.vector = 0x42, .text = "SAP Receive With Exception"},
    {.vector = 0x44, .text = "SAP Receive Last Slot"},
    {.vector = 0x46, .text = "SAP Transmit Data"},
    {.vector = 0x48, .text = "SAP Transmit with Exception"},
    {.vector = 0x4a, .text = "SAP Transmit Last Slot"},
    {.vector = 0x4c, .text = "SAP Timer Counter Rollover"},
    {.vector = 0x50, .text = "BBP Receive Data"},
    {.vector = 0x52, .text = "BBP Receive With Exception"},
    {.vector = 0x54, .text = "BBP Receive Last Slot"},
    {.vector = 0x56, .text = "BBP Receive Frame Counter"},
    {.vector = 0x58, .text = "BBP Transmit Data"},
    {.vector = 0x5a, .text = "BBP Transmit with Exception"},
    {.vector = 0x5c, .text = "BBP Transmit Last Slot"},
    {.vector = 0x5e, .text = "BBP Transmit Frame Counter"},
    {.vector = 0x60, .text = "MDI MCU default command"},
    {.vector = 0x62, .text = "MDI Receive 0"},
    {.vector = 0x64, .text = "MDI Receive 1"},
    {.vector = 0x66, .text = "MDI Transmit 0"},
    {.vector = 0x68, .text = "MDI Transmit 1"},
};

// Adds to the shared table without replacing any of its names. The offsets $20 to $3E are missing
// because build_int_list generates them.
constexpr vector_name list_d[] = {
    {.vector = 0x0a, .text = "NMI from MCU CLKM"},
    {.vector = 0x10, .text = "IRQA"},
    {.vector = 0x12, .text = "IRQB"},
    {.vector = 0x14, .text = "IRQC"},
    {.vector = 0x16, .text = "IRQD"},
    {.vector = 0x1c, .text = "VIAC Processing Complete"},
    {.vector = 0x1e, .text = "VIAC Error"},
    {.vector = 0x4e, .text = "Encryption - Algorithm Complete"},
    {.vector = 0x6a, .text = "DPD Terminal Count"},
    {.vector = 0x6c, .text = "DPD Word Count"},
};

// Runs up to $CC, the last vector printed for list E. The gap from $7A to $96 is filled with
// generated names.
constexpr vector_name list_e[] = {
    {.vector = 0x10, .text = "IRQA - DSP Ext or GPIO or L1T"},
    {.vector = 0x12, .text = "IRQB - DSP Ext or GPIO"},
    {.vector = 0x14, .text = "IRQC - MDI"},
    {.vector = 0x16, .text = "IRQD - L1T"},
    {.vector = 0x1c, .text = "VIAC Processing Complete"},
    {.vector = 0x1e, .text = "VIAC Error"},
    {.vector = 0x20, .text = "USB CVR0 - Endpoint 5"},
    {.vector = 0x22, .text = "USB CVR1 - Endpoint 6"},
    {.vector = 0x24, .text = "USB CVR2 - Endpoint 7"},
    {.vector = 0x26, .text = "USB CVR3 - Endpoint 8"},
    {.vector = 0x28, .text = "USB CVR4 - Endpoint 9"},
    {.vector = 0x2a, .text = "USB CVR5 - Start Of Frame"},
    {.vector = 0x2c, .text = "USB CVR6 - Suspend Or Resume"},
    {.vector = 0x2e, .text = "USB CVR7 - Reset"},
    {.vector = 0x30, .text = "LEM Encryption Complete"},
    {.vector = 0x32, .text = "AAM Interrupt"},
    {.vector = 0x34, .text = "Resrved"},
    {.vector = 0x36, .text = "Resrved"},
    {.vector = 0x38, .text = "Resrved"},
    {.vector = 0x3a, .text = "Resrved"},
    {.vector = 0x3c, .text = "Resrved"},
    {.vector = 0x3e, .text = "Resrved"},
    {.vector = 0x70, .text = "L1 Timer Receiver On"},
    {.vector = 0x72, .text = "L1 Timer Transmitter On"},
    {.vector = 0x74, .text = "L1 Timer DSP 0"},
    {.vector = 0x76, .text = "Li Timer DSP 1"},
    {.vector = 0x78, .text = "L1 Timer - FSI"},
    {.vector = 0x98, .text = "DSP Debug Flag"},
    {.vector = 0xa4, .text = "DTimer 0 Overflow"},
    {.vector = 0xa6, .text = "DTimer 0 Compare"},
    {.vector = 0xa8, .text = "DTimer 1 Overflow"},
    {.vector = 0xaa, .text = "DTimer 1 Compare"},
    {.vector = 0xac, .text = "DTimer 2 Overflow"},
    {.vector = 0xae, .text = "DTimer 2 Compare"},
    {.vector = 0xb8, .text = "DMA1 Time Out (NMI)"},
    {.vector = 0xba, .text = "DMA1 Terminal Count"},
    {.vector = 0xbc, .text = "DMA1 Word Count"},
    {.vector = 0xc8, .text = "DMA2 Time Out (NMI)"},
    {.vector = 0xca, .text = "DMA2 Terminal Count"},
    {.vector = 0xcc, .text = "DMA2 Word Count"},
};

// Includes the ending zero, so an entry has at most 47 characters, and a longer one is cut.
constexpr int vector_text_max = 48;
// Wide enough for any row: two entries of 47 characters make 94, and the ending zero makes 95.
constexpr int int_line_max = 96;
constexpr int int_lines_max = 64;  // title, 52 rows of list E, the end mark

// One built list: the lines and the entries they are made of.
struct int_list {
    // False at the start because the records have static storage. It is set only when all the
    // lines are in place.
    bool built;
    // Two entries for each possible line, because the list is printed in two columns.
    char entry[int_lines_max * 2][vector_text_max];
    char line[int_lines_max][int_line_max];
    // Points into line of the same record, so a copied record would still refer to the original's
    // text.
    const char *lines[int_lines_max + 1];
};

void name_vectors(const char **names, const vector_name *rows, size_t count)
{
    // Stores the pointer and not the text, and a later call replaces an earlier name at the same
    // offset. The order of the calls therefore decides which name is shown.
    for (size_t i = 0; i < count; i++)
        names[rows[i].vector / 2] = rows[i].text;
}

// Builds the two-column list: vectors $00 up to last_vector, unnamed ones
// "Reserved", then the end entry; down the left column, on down the right.
const char *const *build_int_list(int_list *l, int which)
{
    // Once built, the record is returned whatever letter is passed, so each record must be used
    // with one letter only.
    if (l->built)
        return l->lines;
    // Starts out as all null, and a null left at the end is what prints as "Reserved".
    const char *names[128] = {};
    name_vectors(names, core_vectors, std::size(core_vectors));
    // The end entry is fixed text and has to begin at last plus 2: $72 goes with $74 here, and $CC
    // with $CE for list E. Changing one means changing the other.
    uint32_t last = 0x72;
    const char *end_entry = "$74 .. $FE Reserved";
    switch (which) {
    case 'A':
    case 'B':
        name_vectors(names, list_a, std::size(list_a));
        // Added on top of list A, which leaves $16 unnamed.
        if (which == 'B')
            name_vectors(names, list_b_extra, std::size(list_b_extra));
        break;
    case 'C':
        name_vectors(names, list_c, std::size(list_c));
        break;
    case 'D':
        name_vectors(names, list_sap_bbp_mdi, std::size(list_sap_bbp_mdi));
        name_vectors(names, list_d, std::size(list_d));
        // Sixteen offsets, numbered from 0: $20 is CVR0 and $3E is CVR15.
        for (int v = 0x20; v <= 0x3e; v += 2) {
            // Static because the names are read after this loop has ended, when a local buffer
            // would be gone.
            static char cvr[16][24];
            snprintf(cvr[(v - 0x20) / 2], sizeof cvr[0], "L1Timer CVR%d", (v - 0x20) / 2);
            names[v / 2] = cvr[(v - 0x20) / 2];
        }
        break;
    // Any letter other than A to D also ends up here.
    default:  // 'E'
        name_vectors(names, list_sap_bbp_mdi, std::size(list_sap_bbp_mdi));
        name_vectors(names, list_e, std::size(list_e));
        // Has to come after the core vectors, since it replaces their entry for offset 0.
        names[0] = "Reserved";
        // Fifteen offsets, numbered from 1 unlike those of list D: $7A is CVR1 and $96 is CVR15.
        for (int v = 0x7a; v <= 0x96; v += 2) {
            static char cvr[15][32];
            snprintf(cvr[(v - 0x7a) / 2], sizeof cvr[0], "L1 Timer - CVR%d", (v - 0x7a) / 2 + 1);
            names[v / 2] = cvr[(v - 0x7a) / 2];
        }
        last = 0xcc;
        end_entry = "$CE-$FF Reserved";
        break;
    }
    int n = 0;
    // Copies each name into the record, so the finished list no longer depends on the names array.
    // For a last vector of $72 this makes 58 entries.
    for (uint32_t v = 0; v <= last; v += 2, n++)
        snprintf(l->entry[n], vector_text_max, "$%02X %s", v, names[v / 2] ? names[v / 2] : "Reserved");
    snprintf(l->entry[n++], vector_text_max, "%s", end_entry);
    // Rounded up, so that with an odd count the left column is the longer one. The 58 vectors and
    // the end entry make 59 entries and 30 rows. List E has 104 entries and 52 rows.
    int rows = (n + 1) / 2, k = 0;
    snprintf(l->line[k], int_line_max, "     Interrupt Offsets from VBA and Interrupt Sources");
    l->lines[k] = l->line[k];
    k++;
    for (int r = 0; r < rows; r++, k++) {
        // Formatted apart: the entries and the lines share one record.
        char row[int_line_max];
        // Entry r stands beside entry r + rows. With 59 entries in 30 rows, row 28 pairs entries
        // 28 and 58, and row 29 has no partner and is printed alone.
        if (r + rows < n)
            snprintf(row, sizeof row, "%-36s%s", l->entry[r], l->entry[r + rows]);
        else
            snprintf(row, sizeof row, "%s", l->entry[r]);
        // Copies the full buffer, so row must keep the same size as a line of the record.
        memcpy(l->line[k], row, sizeof row);
        l->lines[k] = l->line[k];
    }
    // k is now the title plus the rows, 53 for list E, which leaves room for the null in the array
    // of 65 pointers.
    l->lines[k] = nullptr;
    l->built = true;
    return l->lines;
}

// One record for each letter. Being static, the records keep the returned lines valid for the rest
// of the run.
int_list lists[5];

// The generate member takes no arguments, so a small function for each list fixes the record and
// the letter. The index and the letter have to stay paired, or two lists would share a record.
const char *const *int_list_a() { return build_int_list(&lists[0], 'A'); }
const char *const *int_list_b() { return build_int_list(&lists[1], 'B'); }
const char *const *int_list_c() { return build_int_list(&lists[2], 'C'); }
const char *const *int_list_d() { return build_int_list(&lists[3], 'D'); }
const char *const *int_list_e() { return build_int_list(&lists[4], 'E'); }

// The lines are null because the text depends on the device's registers at the moment of the
// request, so it is generated afresh each time.
#define TOPIC_STACK                                                                                \
    {.name = "stack_ext", .lines = nullptr,                                                        \
     .description = "display of values on stack extension", .generate = core_show_stack_ext}
#define TOPIC_PORT                                                                                 \
    {.name = "port", .lines = port_lines, .description = "list of port names with index and mask"}
// The topic name is the same for every variant, and only the generator passed in differs. The
// generator runs on request, so a list nobody asks for is never built.
#define TOPIC_INT(fn)                                                                              \
    {.name = "int", .lines = nullptr, .description = "list of interrupt vector addresses",         \
     .generate = fn}
#define TOPIC_MODE                                                                                 \
    {.name = "mode", .lines = mode_lines, .description = "initial chip operating mode summary"}
#define TOPIC_MOD                                                                                  \
    {.name = "mod", .lines = mod_lines, .description = "summary of address alu modifier modes"}
#define TOPIC_PAGING                                                                               \
    {.name = "mem_paging", .lines = paging_lines, .description = "DSP Memory Paging"}

} // namespace

// clang-format off
const help_topic core_topics_a[5] = {TOPIC_STACK, TOPIC_PORT, TOPIC_INT(int_list_a), TOPIC_MODE, TOPIC_MOD};
// Differs from table A only in its interrupt list. The sizes are repeated in the extern
// declarations of the header, so adding a topic means changing both places.
const help_topic core_topics_b[5] = {TOPIC_STACK, TOPIC_PORT, TOPIC_INT(int_list_b), TOPIC_MODE, TOPIC_MOD};
const help_topic core_topics_c[5] = {TOPIC_STACK, TOPIC_PORT, TOPIC_INT(int_list_c), TOPIC_MODE, TOPIC_MOD};
const help_topic core_topics_d[5] = {TOPIC_STACK, TOPIC_PORT, TOPIC_INT(int_list_d), TOPIC_MODE, TOPIC_MOD};
// The sixth topic is the paging text, placed last so that the first five keep the same order as in
// the other tables.
const help_topic core_topics_e[6] = {TOPIC_STACK, TOPIC_PORT, TOPIC_INT(int_list_e), TOPIC_MODE, TOPIC_MOD, TOPIC_PAGING};
// Uses the same generator as core_topics_d, so both tables show one shared interrupt list, which
// is built once.
const help_topic core_topics_d_paged[6] = {TOPIC_STACK, TOPIC_PORT, TOPIC_INT(int_list_d), TOPIC_MODE, TOPIC_MOD, TOPIC_PAGING};
// clang-format on
