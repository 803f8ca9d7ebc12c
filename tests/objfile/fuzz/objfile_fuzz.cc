// libFuzzer entry for one reader of load files, chosen at build time with
// -DOBJ_FUZZ_TARGET=coff_load|elf_load|omf_load|prof_setup_read|append.  Built and run by
// run_fuzz.sh beside this file (needs clang); with -DOBJ_FUZZ_SEEDS the
// same file instead writes the seed corpus of the target into a directory.
#include "fuzz_targets.h"

#include <sys/stat.h>

#ifndef OBJ_FUZZ_TARGET
#error "define OBJ_FUZZ_TARGET"
#endif

#define OBJ_STR2(x) #x
#define OBJ_STR(x) OBJ_STR2(x)

static std::vector<fx::bytes> seeds_for(const std::string &name)
{
    if (name == "coff_load")
        return fuzz::coff_seeds();
    if (name == "elf_load")
        return fuzz::elf_seeds();
    if (name == "omf_load")
        return fuzz::omf_seeds();
    if (name == "prof_setup_read")
        return fuzz::prof_setup_seeds();
    auto s = fuzz::coff_seeds();
    for (auto &o : fuzz::omf_seeds())
        s.push_back(o);
    return s;
}

#ifdef OBJ_FUZZ_SEEDS
int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    mkdir(argv[1], 0777);
    int i = 0;
    for (auto &b : seeds_for(OBJ_STR(OBJ_FUZZ_TARGET))) {
        std::string p = std::string(argv[1]) + "/seed" + std::to_string(i++);
        FILE *f = fopen(p.c_str(), "wb");
        fwrite(b.data(), 1, b.size(), f);
        fclose(f);
    }
    return 0;
}
#else
static void run_append(const uint8_t *data, size_t size)
{
    static std::string dir;
    if (dir.empty()) {
        char t[] = "/tmp/objfuzzXXXXXX";
        dir = mkdtemp(t);
    }
    fuzz::append(data, size, dir);
}

static void run_coff_load(const uint8_t *d, size_t n) { fuzz::coff_load(d, n); }
static void run_elf_load(const uint8_t *d, size_t n) { fuzz::elf_load(d, n); }
static void run_omf_load(const uint8_t *d, size_t n) { fuzz::omf_load(d, n); }
static void run_prof_setup_read(const uint8_t *d, size_t n) { fuzz::prof_setup_read(d, n); }

#define OBJ_CAT2(a, b) a##b
#define OBJ_CAT(a, b) OBJ_CAT2(a, b)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OBJ_CAT(run_, OBJ_FUZZ_TARGET)(data, size);
    return 0;
}
#endif
