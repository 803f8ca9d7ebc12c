// A machine for the object-file tests: memory as a map of (space, address)
// to value pairs, a pc, and the callbacks of obj_target over them.  Regions
// p, x, y, l (two words), e0 and e1; writes above `limit` fail, as writes
// outside every region do on a device, and the write check says so first.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "commands/objfile/obj_target.h"
#include "commands/objfile/omf_reader.h"

struct fake_machine {
    std::map<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>> mem;
    std::vector<std::string> errors;
    std::vector<std::pair<uint32_t, uint32_t>> packed_writes;  // space, address
    uint32_t pc = 0xdead;
    bool has_pc = true;
    bool pc_fails = false;
    bool has_packed = false;
    uint32_t limit = 0xffffffff;  // highest writable address
    uint64_t writes = 0;
    uint64_t max_writes = 1u << 22;  // the fuzz targets' bound
    uint32_t more[2] = {712, 0};
    obj_target t{};

    fake_machine()
    {
        t.ctx = this;
        t.core_id = 714;
        t.more_magics = more;
        t.write_word = write_word;
        t.write_packed = nullptr;
        t.check_write = check_write;
        t.space_find = space_find;
        t.set_pc = set_pc;
        t.read_word = read_word;
        t.poll_break = poll_break;
        t.report_error = report_error;
    }
    fake_machine(const fake_machine &) = delete;

    void enable_packed()
    {
        has_packed = true;
        t.write_packed = write_packed;
    }

    static fake_machine *self(void *c) { return static_cast<fake_machine *>(c); }
    static bool pair_space(uint32_t s) { return s == 3; }

    static int write_word(void *c, uint32_t space, uint32_t address, const uint32_t *v)
    {
        fake_machine *m = self(c);
        if (address > m->limit || ++m->writes > m->max_writes)
            return -1;
        m->mem[{space, address}] = {v[0], pair_space(space) ? v[1] : 0};
        return 1;
    }
    static int write_packed(void *c, uint32_t space, uint32_t address, const uint32_t *v)
    {
        self(c)->packed_writes.push_back({space, address});
        return write_word(c, space, address, v);
    }
    // Spaces e0 and e1 have 32-bit addresses, the others 16-bit ones;
    // addresses above `limit` have no memory.
    static int check_write(void *c, uint32_t space, uint32_t address, uint32_t count, int,
                           uint32_t *next)
    {
        fake_machine *m = self(c);
        uint64_t size = space == 29 || space == 30 ? uint64_t{1} << 32 : uint64_t{1} << 16;
        if (count > size)
            return -1;
        if (count && (address > m->limit || count - 1 > m->limit - address))
            return 0;
        *next = address + count;
        return 1;
    }
    static int space_find(void *, const char *name, uint32_t *space, int *wpv)
    {
        static const struct {
            const char *name;
            uint32_t space;
            int wpv;
        } rows[] = {{"p", 0, 1}, {"x", 1, 1}, {"y", 2, 1}, {"l", 3, 2}, {"e0", 29, 1}, {"e1", 30, 1}};
        for (auto &r : rows)
            if (obj_name_cmp(r.name, name) == 0) {
                *space = r.space;
                *wpv = r.wpv;
                return 1;
            }
        return 0;
    }
    static int set_pc(void *c, uint32_t pc)
    {
        fake_machine *m = self(c);
        if (!m->has_pc)
            return 0;
        if (m->pc_fails)
            return -1;
        m->pc = pc;
        return 1;
    }
    static int read_word(void *c, uint32_t space, uint32_t address, uint32_t *v)
    {
        fake_machine *m = self(c);
        auto it = m->mem.find({space, address});
        v[0] = it == m->mem.end() ? 0 : it->second.first;
        v[1] = it == m->mem.end() ? 0 : it->second.second;
        return 1;
    }
    static int poll_break(void *c) { return self(c)->writes > self(c)->max_writes; }
    static void report_error(void *c, const char *text) { self(c)->errors.push_back(text); }

    uint32_t at(uint32_t space, uint32_t address) const
    {
        auto it = mem.find({space, address});
        return it == mem.end() ? 0xbad : it->second.first;
    }
    uint32_t at2(uint32_t space, uint32_t address) const
    {
        auto it = mem.find({space, address});
        return it == mem.end() ? 0xbad : it->second.second;
    }
};

// A memory stream over bytes, for feeding the readers.
#include <cstdio>
struct mem_file {
    std::vector<uint8_t> data;
    FILE *f;
    explicit mem_file(std::vector<uint8_t> d) : data(std::move(d))
    {
        f = data.empty() ? tmpfile() : fmemopen(data.data(), data.size(), "rb");
    }
    explicit mem_file(const std::string &s) : mem_file(std::vector<uint8_t>(s.begin(), s.end())) {}
    ~mem_file()
    {
        if (f)
            fclose(f);
    }
};
