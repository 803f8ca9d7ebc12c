#!/usr/bin/env python3
"""Writes arith_reference.inc: reference values of the target number formats
computed with exact rational arithmetic (fractions.Fraction), independent of
the debugger's own code.  Run once; the build and the tests use the
committed output and never need Python.

    python3 gen_arith_reference.py > arith_reference.inc

Split float (cores 709 and 712): value = (m / 2^23) * 2^(e - 8191), m a
24-bit two's complement mantissa, normalised when bits 23 and 22 differ.

Fixed point: the long-accum layout ext:upper:lower read as an (E + 2W)-bit
two's complement number, divided by 2^(2W - 1).
"""
import random
from fractions import Fraction

BIAS = 8191
rng = random.Random(0x5eed75)


def signed(x, bits):
    x &= (1 << bits) - 1
    return x - (1 << bits) if x >> (bits - 1) else x


def split_value(e, m):
    return Fraction(signed(m, 24), 1 << 23) * Fraction(2) ** (e - BIAS)


def floor_log2(r):
    """k with 2^k <= r < 2^(k+1), for a positive Fraction r."""
    k = r.numerator.bit_length() - r.denominator.bit_length()
    while Fraction(2) ** k > r:
        k -= 1
    while Fraction(2) ** (k + 1) <= r:
        k += 1
    return k


def split_exponent(r):
    """Exponent of the normalised split float nearest r (r != 0)."""
    if r > 0:
        return floor_log2(r) + 1 + BIAS  # r in [2^(e-8192), 2^(e-8191))
    k = floor_log2(-r)
    if Fraction(2) ** k == -r:  # -2^k is mantissa -1: e = k + 8191
        return k + BIAS
    return k + 1 + BIAS  # |r| in (2^(e-8192), 2^(e-8191))


def random_split(e_lo, e_hi):
    e = rng.randint(e_lo, e_hi)
    if rng.random() < 0.5:
        m = rng.randint(0x400000, 0x7FFFFF)  # positive: bit 22 set
    else:
        m = rng.randint(0x800000, 0xBFFFFF)  # negative: bit 23 set, 22 clear
    return e, m


def hexf(x):
    return float(x).hex()


def emit_split():
    print("// Normalised split floats and their exact values.")
    print("static constexpr split_conv_row split_conversions[] = {")
    fixed = [(8192, 0x400000), (8191, 0x800000), (8191, 0x600000), (8191, 0xA00000),
             (8192 + 100, 0x7FFFFF), (8191 - 100, 0x800001), (8191, 0xBFFFFF)]
    rows = fixed + [random_split(8191 - 900, 8191 + 900) for _ in range(60)]
    for e, m in rows:
        print(f"    {{.e = {e}, .m = 0x{m:06X}, .value = {hexf(split_value(e, m))}}},")
    print("};")

    print("// Operand pairs with the exact sum, product and quotient (as the")
    print("// nearest double) and the exponent of each result's normalised form.")
    print("static constexpr split_op_row split_operations[] = {")
    pairs = []
    for _ in range(200):
        a = random_split(8191 - 40, 8191 + 40)
        d = rng.choice([0, 0, 1, 2, 3, 5, 8, 13, 22, 23, 24, 25, 30])
        b = random_split(a[0] - d, a[0] - d) if rng.random() < 0.5 else random_split(a[0] + d, a[0] + d)
        pairs.append((a, b))
    # Equal magnitudes of opposite sign cancel exactly.
    pairs.append(((8192, 0x400000), (8191, 0x800000)))
    pairs.append(((8200, 0x5A5A5A), (8200, (-0x5A5A5A) & 0xFFFFFF)))
    for (ae, am), (be, bm) in pairs:
        a = split_value(ae, am)
        b = split_value(be, bm)
        s, p, q = a + b, a * b, a / b
        se = split_exponent(s) if s else 0
        print(f"    {{.ae = {ae}, .am = 0x{am:06X}, .be = {be}, .bm = 0x{bm:06X},")
        print(f"     .sum = {hexf(s)}, .sum_e = {se},")
        print(f"     .product = {hexf(p)}, .product_e = {split_exponent(p)},")
        print(f"     .quotient = {hexf(q)}, .quotient_e = {split_exponent(q)}}},")
    print("};")


# (core id, W, E)
CORES = [(709, 24, 8), (710, 32, 32), (713, 16, 4), (714, 16, 8)]
FIXED_TYPES = ["cdb_t_frac", "cdb_t_ufrac", "cdb_t_lfrac", "cdb_t_ulfrac", "cdb_t_accum", "cdb_t_laccum"]


def fixed_value(type_name, w, e, words):
    m = (1 << w) - 1
    w0, w1, w2 = words
    if type_name == "cdb_t_frac":
        return Fraction(signed(w0, w), 1 << (w - 1))
    if type_name == "cdb_t_ufrac":
        return Fraction(w0 & m, 1 << (w - 1))
    if type_name == "cdb_t_lfrac":
        return Fraction(signed((w1 << w) | w0, 2 * w), 1 << (2 * w - 1))
    if type_name == "cdb_t_ulfrac":
        return Fraction((w1 << w) | w0, 1 << (2 * w - 1))
    if type_name == "cdb_t_accum":
        return Fraction(signed((w1 << w) | w0, e + w), 1 << (w - 1))
    return Fraction(signed((w2 << (2 * w)) | (w1 << w) | w0, e + 2 * w), 1 << (2 * w - 1))


def emit_fixed():
    print("// Fixed-point words and their exact values (nearest double).")
    print("static constexpr fixed_row fixed_values[] = {")
    for core, w, e in CORES:
        m, x = (1 << w) - 1, (1 << e) - 1
        for t in FIXED_TYPES:
            cases = [(0, 0, 0), (1 << (w - 1), 0, 0), (0, 1 << (w - 1), 0), (m, m, x),
                     (0, 0, 1 << (e - 1)), (0, 0, (1 << (e - 1)) - 1)]
            if t == "cdb_t_accum":
                cases += [(0, 1 << (e - 1), 0), (m, (1 << (e - 1)) - 1, 0)]
            cases += [(rng.randint(0, m), rng.randint(0, m), rng.randint(0, x)) for _ in range(6)]
            for w0, w1, w2 in cases:
                if t in ("cdb_t_frac", "cdb_t_ufrac"):
                    w1 = w2 = 0
                elif t in ("cdb_t_lfrac", "cdb_t_ulfrac"):
                    w2 = 0
                elif t == "cdb_t_accum":
                    w1, w2 = w1 & x, 0
                v = fixed_value(t, w, e, (w0, w1, w2))
                print(f"    {{.core = {core}, .type = {t}, .words = {{0x{w0:X}, 0x{w1:X}, 0x{w2:X}}}, "
                      f".value = {hexf(v)}}},")
    print("};")

    print("// Doubles and their long-accum words: magnitude truncated, negative")
    print("// values by ones' complement of a non-zero fraction word, saturated")
    print("// at -2^E and just below 2^E.")
    print("static constexpr long_accum_row long_accum_words[] = {")
    for core, w, e in CORES:
        m, x = (1 << w) - 1, (1 << e) - 1
        xs = [0.0, 0.5, -0.5, float(2 ** e), -float(2 ** e), float(2 ** e) * 2, -float(2 ** e) * 3,
              float(2 ** e) - 2.0 ** -(2 * w - 1), -(float(2 ** e) - 2.0 ** -(2 * w - 1)), 2.0 ** -(2 * w - 1),
              -(2.0 ** -(2 * w - 1)), 2.0 ** -(2 * w), -(2.0 ** -(2 * w))]
        xs += [rng.uniform(-(2 ** e), 2 ** e) for _ in range(12)]
        xs += [rng.uniform(-1, 1) * 2.0 ** -rng.randint(0, 2 * w) for _ in range(6)]
        for xv in xs:
            X = Fraction(xv)
            d = Fraction(2 ** e)
            if X <= -d:
                words = (0, 0, 1 << (e - 1))
            elif X >= d:
                words = (m, m, (1 << (e - 1)) - 1)
            else:
                h = abs(X) * (1 << (w - 1))
                i = h.numerator // h.denominator
                frac = (h - i) * (1 << w)
                f = (frac.numerator // frac.denominator) & m
                if X < 0:
                    if f == 0:
                        i = -i
                    else:
                        i, f = ~i, ~f & m
                words = (f, i & m, (i >> w) & x)
            print(f"    {{.core = {core}, .x = {xv.hex()}, "
                  f".words = {{0x{words[0]:X}, 0x{words[1]:X}, 0x{words[2]:X}}}}},")
    print("};")


def main():
    print("// Generated by gen_arith_reference.py with exact rational arithmetic.")
    print("// Do not edit; run the script again instead.")
    emit_split()
    emit_fixed()


if __name__ == "__main__":
    main()
