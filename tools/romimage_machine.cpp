// romimage processor table: word widths per processor, and which COFF
// memory space codes each processor may use.
#include <cctype>
#include <cstring>

#include "tools/romimage.h"

// Answers questions about the supported processors from constant tables. romimage_set_machine
// copies one row into the shared rom.mach, and the space lookups further down test rom.mach.code,
// so a processor has to be selected before their answers mean anything. Memory spaces are passed
// around as small integers that index romimage_letters; -1 stands for a space that is unknown or
// that the selected processor may not use.
struct romimage_machine {
    const char *name;
    int code;
    int pwidth, dwidth;  // bytes
    uint32_t magic;      // 0: not named by a COFF magic
};

// Rows in the order names are looked up.
static constexpr romimage_machine romimage_machines[] = {
    {.name = "alder", .code = 1, .pwidth = 3, .dwidth = 3, .magic = 709},
    {.name = "hazel", .code = 2, .pwidth = 4, .dwidth = 4, .magic = 710},
    {.name = "larch", .code = 7, .pwidth = 2, .dwidth = 2, .magic = 715},
    {.name = "aspen", .code = 8, .pwidth = 2, .dwidth = 2, .magic = 716},
    {.name = "birch-c", .code = 3, .pwidth = 2, .dwidth = 2, .magic = 0},
    {.name = "birch", .code = 3, .pwidth = 2, .dwidth = 2, .magic = 711},
    {.name = "cedar", .code = 4, .pwidth = 3, .dwidth = 3, .magic = 712},
    {.name = "ginkgo", .code = 5, .pwidth = 2, .dwidth = 2, .magic = 713},
    {.name = "dogwood", .code = 6, .pwidth = 3, .dwidth = 2, .magic = 714},
};

// An unknown name returns 0 and leaves rom.mach as it was; 0 can mean failure because no row has
// that code. A nonzero -t width replaces both table widths, so options must be parsed before this
// call.
int romimage_set_machine(const char *name)
{
    for (const auto &m : romimage_machines) {
        if (strcmp(m.name, name) != 0)
            continue;
        rom.mach.code = m.code;
        rom.mach.pwidth = rom.opt.tlen ? rom.opt.tlen : m.pwidth;
        rom.mach.dwidth = rom.opt.tlen ? rom.opt.tlen : m.dwidth;
        return m.code;
    }
    return 0;
}

// Rows with magic 0 are skipped, so birch-c can be selected by name but is not returned here; 711
// gives birch.
const char *romimage_machine_for_magic(uint32_t magic)
{
    for (const auto &m : romimage_machines)
        if (m.magic && m.magic == magic)
            return m.name;
    return nullptr;
}

// Processor sets of the space map, as bits of (1 << code).
constexpr unsigned pm_all = 0x1FE;
constexpr unsigned pm_hazel = 1u << 2;
constexpr unsigned pm_ahcd = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 6);
constexpr unsigned pm_acd = (1u << 1) | (1u << 4) | (1u << 6);
constexpr unsigned pm_alder = 1u << 1;

struct romimage_space_row {
    uint32_t first, last;
    int space;
    unsigned machines;
};

static constexpr romimage_space_row romimage_coff_spaces[] = {
    {.first = 0, .last = 0, .space = rs_p, .machines = pm_all},
    {.first = 11, .last = 15, .space = rs_p, .machines = pm_all},
    {.first = 292, .last = 293, .space = rs_p, .machines = pm_all},
    {.first = 1, .last = 1, .space = rs_x, .machines = pm_all},
    {.first = 4, .last = 4, .space = rs_x, .machines = pm_all},
    {.first = 18, .last = 20, .space = rs_x, .machines = pm_all},
    {.first = 16, .last = 17, .space = rs_x, .machines = pm_hazel},
    {.first = 2, .last = 2, .space = rs_y, .machines = pm_ahcd},
    {.first = 23, .last = 25, .space = rs_y, .machines = pm_ahcd},
    {.first = 21, .last = 22, .space = rs_y, .machines = pm_hazel},
    {.first = 3, .last = 3, .space = rs_l, .machines = pm_ahcd},
    {.first = 9, .last = 10, .space = rs_l, .machines = pm_ahcd},
    {.first = 5, .last = 8, .space = rs_l, .machines = pm_hazel},
    {.first = 28, .last = 284, .space = rs_e, .machines = pm_acd},
    {.first = 285, .last = 285, .space = rs_d, .machines = pm_alder},
};

// The ranges do not overlap, so one row at most decides. Code 16 has the set 1 << 2: shifted by
// hazel's code 2 it leaves 1 and gives rs_x, shifted by alder's code 1 it leaves 2, whose low bit
// is clear, and gives -1.
int romimage_coff_space(uint32_t code)
{
    for (const auto &r : romimage_coff_spaces)
        if (code >= r.first && code <= r.last)
            return (r.machines >> rom.mach.code) & 1 ? r.space : -1;
    return -1;
}

static constexpr char romimage_letters[] = "xylped";

int romimage_lod_space(const char *token)
{
    // strchr also finds the terminating zero, so without the test of token[0] an empty token would
    // give 6.
    const char *hit = strchr(romimage_letters, tolower(static_cast<unsigned char>(token[0])));
    return token[0] && hit ? static_cast<int>(hit - romimage_letters) : -1;
}

// The space must be 0 to 5; a -1 from the lookups has to be filtered out before.
char romimage_space_letter(int space)
{
    return romimage_letters[space];
}

uint64_t romimage_space_words(int space)
{
    // E and D memory take 32-bit addresses; the word spaces of the dogwood
    // family 16-bit ones, of the other families at most 24-bit ones.
    if (space == rs_e || space == rs_d)
        return uint64_t{1} << 32;
    return rom.mach.code == 6 ? uint64_t{1} << 16 : uint64_t{1} << 24;
}

// Unlike romimage_space_words, this gives 2^32 for the word spaces outside the dogwood family.
uint64_t romimage_space_end(int space)
{
    if (rom.mach.code == 6 && space != rs_e && space != rs_d)
        return uint64_t{1} << 16;
    return uint64_t{1} << 32;
}
