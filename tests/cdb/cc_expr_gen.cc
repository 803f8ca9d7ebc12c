// Integer C expressions over int, unsigned int, long and unsigned long for
// a compiler whose int has 16 bits and long 32 (the sizes of core 714's C
// types), built when the tests build:
//
//   cc_expr_gen write cases.c cases.txt
//       random expressions (fixed seed) as constant initialisers of their
//       value, sizeof and signedness, and the expressions one per line
//   avr-gcc -c cases.c; avr-objcopy -O binary -j .data  ->  cases.bin
//   cc_expr_gen read cases.txt cases.bin cases.inc
//       the compiler's answers as a table for the C debugger's test
//
// A model of C's rules for these sizes keeps out what C leaves undefined:
// signed overflow, shift counts out of range or shifts of negative
// values to the left, division by zero, the most negative value divided
// by -1.  The debugger converts a shift's operands to their common type
// where C takes the left operand's promoted type, so a count whose type
// ranks above the left operand's is cast to the left's type.  char is
// left out: 8 bits there, 16 here.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

enum ctype { t_int, t_uint, t_long, t_ulong };

const char *const type_names[] = {"int", "unsigned int", "long", "unsigned long"};

struct expr {
    std::string text;
    ctype type;
    uint32_t bits; // the value in the type's width
    bool defined;
};

uint32_t width(ctype t) {
    return t == t_int || t == t_uint ? 16 : 32;
}
bool is_signed(ctype t) {
    return t == t_int || t == t_long;
}
uint32_t mask(ctype t) {
    return width(t) == 16 ? 0xffffu : 0xffffffffu;
}
int64_t number(ctype t, uint32_t bits) {
    bits &= mask(t);
    if (!is_signed(t)) return bits;
    return width(t) == 16 ? int64_t(int16_t(bits)) : int64_t(int32_t(bits));
}
bool fits(ctype t, int64_t x) {
    if (width(t) == 16) return is_signed(t) ? x >= -32768 && x <= 32767 : x >= 0 && x <= 0xffff;
    return is_signed(t) ? x >= INT32_MIN && x <= INT32_MAX : x >= 0 && x <= 0xffffffffLL;
}

ctype common(ctype a, ctype b) {
    if (a == t_ulong || b == t_ulong) return t_ulong;
    if (a == t_long || b == t_long) return t_long; // a 32-bit long holds every unsigned int
    if (a == t_uint || b == t_uint) return t_uint;
    return t_int;
}

expr convert(const expr &e, ctype t) {
    return {e.text, t, uint32_t(uint64_t(number(e.type, e.bits)) & mask(t)), e.defined};
}

// A small deterministic generator, the same on every host.
struct random {
    uint64_t s = 0x9e3779b97f4a7c15ULL;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32_t(s >> 16);
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

random rnd;

const uint32_t edges[] = {0, 1, 2, 3, 7, 15, 16, 100, 255, 256, 1000, 0x7fff, 0x8000, 0xffff, 0x10000,
                          0x12345, 0x7fffffff, 0x80000000u, 0xfffffffeu, 0xffffffffu};

expr constant() {
    uint32_t v = rnd.below(3) ? edges[rnd.below(std::size(edges))] : rnd.next() >> rnd.below(32);
    char text[40];
    const int form = int(rnd.below(6));
    ctype t;
    if (form == 0 && v <= 0xffff) {
        snprintf(text, sizeof text, "%uu", v); // 65535u: unsigned int, not long
        t = t_uint;
    } else if (form == 1) {
        snprintf(text, sizeof text, rnd.below(2) ? "%uL" : "0x%XL", v & 0x7fffffff);
        v &= 0x7fffffff;
        t = t_long;
    } else if (form == 2) {
        snprintf(text, sizeof text, "%uUL", v);
        t = t_ulong;
    } else if (form == 3) {
        snprintf(text, sizeof text, "0x%X", v); // by value: int, unsigned, long, unsigned long
        t = v <= 0x7fff ? t_int : v <= 0xffff ? t_uint : v <= 0x7fffffff ? t_long : t_ulong;
    } else {
        v &= 0x7fffffff; // a larger decimal constant is long long in C
        snprintf(text, sizeof text, "%u", v);
        t = v <= 0x7fff ? t_int : t_long;
    }
    return {text, t, v, true};
}

expr cast(const expr &e) {
    static const char *const names[] = {"int", "unsigned int", "long", "unsigned long", "unsigned",
                                        "short", "unsigned short"};
    static const ctype types[] = {t_int, t_uint, t_long, t_ulong, t_uint, t_int, t_uint};
    const uint32_t k = rnd.below(std::size(names));
    expr r = convert(e, types[k]);
    r.text = std::string("(") + names[k] + ")(" + e.text + ")";
    return r;
}

expr make(int depth);

expr unary(int depth) {
    expr a = make(depth - 1);
    const int op = int(rnd.below(4));
    static const char *const ops[] = {"-", "~", "!", "+"};
    expr r = a;
    r.text = std::string(ops[op]) + "(" + a.text + ")";
    switch (op) {
    case 0:
        if (is_signed(a.type) && !fits(a.type, -number(a.type, a.bits))) r.defined = false;
        r.bits = uint32_t(-uint64_t(number(a.type, a.bits))) & mask(a.type);
        break;
    case 1:
        r.bits = ~a.bits & mask(a.type);
        break;
    case 2:
        r.type = t_int;
        r.bits = a.bits == 0;
        break;
    default:
        break;
    }
    return r;
}

expr shift(expr a, expr b, bool left) {
    if (common(a.type, b.type) != a.type) {
        b = convert(b, a.type);
        b.text = std::string("(") + type_names[a.type] + ")(" + b.text + ")";
    }
    expr r = a;
    r.text = "(" + a.text + (left ? " << " : " >> ") + b.text + ")";
    r.defined = a.defined && b.defined;
    const int64_t n = number(b.type, b.bits), x = number(a.type, a.bits);
    if (n < 0 || n >= int64_t(width(a.type))) {
        r.defined = false;
        return r;
    }
    if (left) {
        if (is_signed(a.type) && (x < 0 || !fits(a.type, x * (int64_t(1) << n)))) r.defined = false;
        r.bits = uint32_t(uint64_t(x) << n) & mask(a.type);
    } else {
        r.bits = uint32_t(uint64_t(x >> n)) & mask(a.type); // arithmetic, as the compiler does
    }
    return r;
}

expr binary(int depth) {
    static const char *const ops[] = {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>",
                                      "<", ">", "<=", ">=", "==", "!=", "&&", "||"};
    const int op = int(rnd.below(std::size(ops)));
    expr a = make(depth - 1), b = make(depth - 1);
    if (op == 8 || op == 9) {
        // Small counts, mostly in range.
        if (rnd.below(2)) {
            const uint32_t n = rnd.below(34);
            b = {std::to_string(n), t_int, n, true};
        }
        return shift(a, b, op == 8);
    }
    const ctype c = common(a.type, b.type);
    const expr x = convert(a, c), y = convert(b, c);
    const int64_t u = number(c, x.bits), v = number(c, y.bits);
    expr r{"(" + a.text + " " + ops[op] + " " + b.text + ")", c, 0, a.defined && b.defined};
    __int128 exact = 0;
    bool arithmetic = true;
    switch (op) {
    case 0: exact = u + v; break;
    case 1: exact = u - v; break;
    case 2: exact = __int128(u) * v; break;
    case 3:
    case 4:
        if (v == 0) {
            r.defined = false;
            return r;
        }
        if (is_signed(c) && v == -1 && !fits(c, -u)) r.defined = false; // also for %
        exact = op == 3 ? u / v : u % v;
        break;
    case 5: exact = int64_t(x.bits & y.bits); break;
    case 6: exact = int64_t(x.bits | y.bits); break;
    case 7: exact = int64_t(x.bits ^ y.bits); break;
    default: {
        arithmetic = false;
        const int64_t l = number(a.type, a.bits), m = number(b.type, b.bits);
        bool truth = false;
        switch (op) {
        case 10: truth = u < v; break;
        case 11: truth = u > v; break;
        case 12: truth = u <= v; break;
        case 13: truth = u >= v; break;
        case 14: truth = u == v; break;
        case 15: truth = u != v; break;
        case 16: truth = l != 0 && m != 0; break;
        default: truth = l != 0 || m != 0; break;
        }
        r.type = t_int;
        r.bits = truth;
    }
    }
    if (arithmetic) {
        if (is_signed(c) && (exact < INT32_MIN || exact > INT32_MAX || !fits(c, int64_t(exact)))) r.defined = false;
        r.bits = uint32_t(uint64_t(exact)) & mask(c);
    }
    return r;
}

expr conditional(int depth) {
    expr q = make(depth - 1), a = make(depth - 1), b = make(depth - 1);
    const ctype c = common(a.type, b.type);
    expr r = convert(number(q.type, q.bits) != 0 ? a : b, c);
    r.text = "(" + q.text + " ? " + a.text + " : " + b.text + ")";
    r.defined = q.defined && a.defined && b.defined;
    return r;
}

expr make(int depth) {
    if (depth <= 0) return rnd.below(5) ? constant() : cast(constant());
    switch (rnd.below(10)) {
    case 0:
        return constant();
    case 1:
        return cast(make(depth - 1));
    case 2:
    case 3:
        return unary(depth);
    case 4:
        return conditional(depth);
    default:
        return binary(depth);
    }
}

int write(const char *c_name, const char *list_name) {
    std::ofstream c(c_name), list(list_name);
    c << "/* value, size in bytes and signedness of each expression */\n"
         "struct r { unsigned long v; unsigned char size; signed char is_signed; };\n"
         "char layout_check[sizeof(struct r) == 6 ? 1 : -1];\n"
         "struct r cases[] = {\n";
    // The expressions of the rows in the task, then the random ones.
    std::vector<std::string> texts = {"-1 < 1u", "(unsigned short)65535 + 1", "65535u", "40000",
                                      "0x9C40", "-32768", "(int)0x8000 / 2", "100000L * 3"};
    int count = 0;
    while (count < 4000) {
        expr e = make(1 + int(rnd.below(4)));
        if (!e.defined || e.text.size() > 200) continue;
        // A short is an int in every operation but not as a whole result.
        if (e.text.compare(0, 7, "(short)") == 0 || e.text.compare(0, 16, "(unsigned short)") == 0)
            e.text = "+" + e.text;
        texts.push_back(e.text);
        count++;
    }
    for (const std::string &t : texts) {
        c << "  { (unsigned long)(" << t << "), sizeof(" << t << "), ((" << t << ") * 0 - 1) < 0 },\n";
        list << t << "\n";
    }
    c << "};\n";
    return c && list ? 0 : 1;
}

int read(const char *list_name, const char *bin_name, const char *inc_name) {
    std::ifstream list(list_name), bin(bin_name, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(bin)), std::istreambuf_iterator<char>());
    std::ofstream inc(inc_name);
    inc << "// Generated by tests/cdb/cc_expr_gen.cc from the compiler's object: {expression, value,\n"
           "// size in words, signed}.\n";
    std::string text;
    size_t at = 0;
    for (; std::getline(list, text); at += 6) {
        if (at + 6 > data.size()) {
            fprintf(stderr, "cc_expr_gen: the data section ends before the case %s\n", text.c_str());
            return 1;
        }
        const uint32_t v = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                           uint32_t(data[at + 3]) << 24;
        inc << "{\"" << text << "\", 0x" << std::hex << v << std::dec << "u, " << int(data[at + 4]) / 2 << ", "
            << (data[at + 5] ? "true" : "false") << "},\n";
    }
    if (at != data.size()) {
        fprintf(stderr, "cc_expr_gen: %zu bytes of data for %zu cases\n", data.size(), at / 6);
        return 1;
    }
    return inc ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write" && argc == 4) return write(argv[2], argv[3]);
    if (mode == "read" && argc == 5) return read(argv[2], argv[3], argv[4]);
    fprintf(stderr, "usage: cc_expr_gen write cases.c cases.txt | read cases.txt cases.bin cases.inc\n");
    return 2;
}
