// $readmemb and $readmemh: loading a Verilog memory from a memory file.
//
// The file is a sequence of tokens separated by white space and comments
// ("//" to the end of the line, "/*" to "*/"); letters count in either case
// and underscores inside a token are dropped.  A token "@<hex digits>" sets
// the address; any other token is the value of the element at the address,
// which then rises by one.  The digits are binary or hexadecimal by the
// task; x, z and ? load 0 bits.  The first fault ends the read: elements
// read before it stay loaded, the faulty one is not stored, and nothing is
// written outside the memory however long, wide or damaged a token is.
//
// Diagnostics name the memory file and its line.
#include <string>
#include <vector>

#include "verilog/vrt_file.h"
#include "verilog/vrt_services.h"
#include "verilog/vrt_task.h"

namespace {

struct reader {
    FILE *f;
    const char *path;
    int line;
    int c; // current character, lower-cased; EOF at the end
};

void advance(reader &r) {
    int c = getc(r.f);
    r.c = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\v';
}

int hex_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Skips white space and comments up to the next token or the end.  False
// after a "/" that opens no comment.
bool skip_separators(reader &r) {
    for (;;) {
        while (is_space(r.c)) {
            if (r.c == '\n') r.line++;
            advance(r);
        }
        if (r.c != '/') return true;
        advance(r);
        if (r.c == '/') {
            while (r.c != EOF && r.c != '\n')
                advance(r);
        } else if (r.c == '*') {
            int prev = 0;
            advance(r);
            while (r.c != EOF && !(prev == '*' && r.c == '/')) {
                if (r.c == '\n') r.line++;
                prev = r.c;
                advance(r);
            }
            if (r.c != EOF) advance(r);
        } else {
            vrt_report(stdout, "\"%s\", %d: Error: Illegal characters.\n", r.path, r.line);
            return false;
        }
    }
}

// One token without its underscores.  Only the last `keep` characters are
// held, since an element reads its digits from the last one and a token
// longer than an element has too many digits anyway; an address is read as
// the characters arrive.
struct token {
    std::string tail;
    size_t keep;
    size_t length;
    bool address; // starts with "@" followed by hexadecimal digits only
    unsigned long long at;
};

constexpr unsigned long long address_cap = 1ull << 40; // beyond every bound

void read_token(reader &r, token &t) {
    t.tail.clear();
    t.length = 0;
    t.address = r.c == '@';
    t.at = 0;
    bool first = true;
    while (r.c != EOF && !is_space(r.c) && r.c != '/') {
        int c = r.c;
        advance(r);
        if (c == '_') continue;
        t.length++;
        if (!first && t.address) {
            int v = hex_value(c);
            if (v < 0)
                t.address = false;
            else if (t.at < address_cap)
                t.at = t.at * 16 + unsigned(v);
        }
        first = false;
        t.tail += char(c);
        if (t.tail.size() > 2 * t.keep + 64) t.tail.erase(0, t.tail.size() - t.keep);
    }
    if (t.length < 2) t.address = false;
}

struct memory {
    uint8_t *words;
    int element_bytes;
    int width;
    int stored_bytes; // bytes of an element that the width uses
    int digit_bits;   // 1 or 4
    size_t capacity;  // digits an element takes
    long long low, high;
};

// Fills `elem` from the token's digits, last digit first.
vrt_readmem_result parse_element(const reader &r, const memory &m, const token &t,
                                 std::vector<uint8_t> &elem) {
    for (uint8_t &b : elem)
        b = 0;
    for (size_t k = 0; k < t.length; k++) {
        if (k == m.capacity) {
            vrt_report(stdout, "\"%s\", %d: Error: Too many digits in data.\n", r.path, r.line);
            return vrt_readmem_too_many;
        }
        int c = t.tail[t.tail.size() - 1 - k];
        int v = c == 'x' || c == 'z' || c == '?' ? 0 : hex_value(c);
        if (v < 0 || (m.digit_bits == 1 && v > 1)) {
            vrt_report(stdout,
                       m.digit_bits == 1 ? "\"%s\", %d: Error: Illegal binary digit.\n"
                                         : "\"%s\", %d: Error: Illegal hexadecimal digit.\n",
                       r.path, r.line);
            return vrt_readmem_bad_digit;
        }
        size_t bit = k * size_t(m.digit_bits);
        elem[bit / 8] |= uint8_t(v << (bit % 8));
    }
    int top_bits = m.width - 8 * (m.stored_bytes - 1);
    if (top_bits < 8) elem[size_t(m.stored_bytes) - 1] &= uint8_t((1u << top_bits) - 1);
    return vrt_readmem_done;
}

vrt_readmem_result read_file(reader &r, const memory &m) {
    token t{.tail = {}, .keep = m.capacity + 1, .length = 0, .address = false, .at = 0};
    std::vector<uint8_t> elem(size_t(m.stored_bytes));
    long long addr = m.low;
    advance(r);
    for (;;) {
        if (!skip_separators(r)) return vrt_readmem_bad_char;
        if (r.c == EOF) return vrt_readmem_done;
        read_token(r, t);
        if (t.length == 0) continue;
        if (t.address) {
            long long at = (long long)t.at; // capped far below the top of the type
            if (at < m.low || at > m.high) {
                vrt_report(stdout, "\"%s\", %d: Error: Address out of bounds.\n", r.path, r.line);
                return vrt_readmem_bad_address;
            }
            addr = at;
            continue;
        }
        if (addr > m.high) {
            vrt_report(stdout, "\"%s\", %d: Warning: Memory full.\n", r.path, r.line);
            return vrt_readmem_full;
        }
        if (vrt_readmem_result e = parse_element(r, m, t, elem); e != vrt_readmem_done) return e;
        uint8_t *to = m.words + size_t(addr - m.low) * size_t(m.element_bytes);
        for (int i = 0; i < m.element_bytes; i++)
            to[i] = i < m.stored_bytes ? elem[size_t(i)] : 0;
        addr++;
    }
}

} // namespace

vrt_readmem_result vrt_readmem(const char *file, int line, int radix, const char *path,
                               int element_bytes, int width, uint8_t *words, int32_t bound1,
                               int32_t bound2) {
    if ((radix != 2 && radix != 16) || element_bytes <= 0 || width <= 0 || !words)
        return vrt_readmem_bad_call;
    memory m{.words = words,
             .element_bytes = element_bytes,
             .width = width,
             .stored_bytes = 0,
             .digit_bits = radix == 2 ? 1 : 4,
             .capacity = 0,
             .low = bound1 < bound2 ? bound1 : bound2,
             .high = bound1 < bound2 ? bound2 : bound1};
    // An element narrower than its width loads only the bits it holds.
    if ((long long)element_bytes * 8 < width) m.width = element_bytes * 8;
    m.stored_bytes = (m.width - 1) / 8 + 1;
    m.capacity = size_t((m.width - 1) / m.digit_bits + 1);

    FILE *f = vrt_open_file(path, "rb");
    if (!f) {
        vrt_report(stdout, "\"%s\", %d: Warning: Unable to open file \"%s\".\n", file, line,
                   path ? path : "");
        return vrt_readmem_no_file;
    }
    reader r{.f = f, .path = path, .line = 1, .c = 0};
    vrt_readmem_result result = read_file(r, m);
    fclose(f);
    return result;
}

vrt_readmem_result vrt_readmem_named(const char *file, int line, int radix,
                                     const uint32_t *name_words, int count, int name_width,
                                     int element_bytes, int width, uint8_t *memory, int32_t bound1,
                                     int32_t bound2) {
    std::string path = vrt_string_to_name(name_words, count, name_width);
    return vrt_readmem(file, line, radix, path.c_str(), element_bytes, width, memory, bound1,
                       bound2);
}
