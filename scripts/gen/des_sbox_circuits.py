#!/usr/bin/env python3
"""Derives gate-level circuits for the eight DES S-boxes and writes src/cipher/des_sbox_circuits.h.

Each S-box is taken as four Boolean functions of its six inputs.  The functions are built by Shannon expansion
over one order of the inputs, with every intermediate function shared between the four outputs (hash-consed by
truth table, complements included); the order with the fewest gates is kept.  Gates: and, or, xor, andn (a & ~b),
not.  Run it again only if the gate set changes; the output is checked in.
"""
import itertools
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]


def read_sboxes():
    # The S-boxes as the engine's table header stores them: 32 bytes a box, input x in byte x / 2, the low
    # nibble for even x.
    text = (ROOT / "src/cipher/des_tables.h").read_text()
    body = text[text.index("des_sbox[256]"):]
    body = body[body.index("{") + 1:body.index("};")]
    body = re.sub(r"//[^\n]*", "", body)
    data = [int(v, 16) for v in re.findall(r"0x[0-9A-Fa-f]{2}", body)]
    assert len(data) == 256
    return [[(data[32 * b + x // 2] >> (4 * (x & 1))) & 15 for x in range(64)] for b in range(8)]


SBOX = read_sboxes()
FULL = (1 << 64) - 1


def lookup(box, x):
    # x holds b1..b6, b1 most significant, as in the table.
    return SBOX[box][x]


def var_tt(k):
    # Input k = 0..5 is b(k+1), bit 5 - k of x.
    return sum(1 << x for x in range(64) if (x >> (5 - k)) & 1)


class Circuit:
    def __init__(self):
        self.gates = []  # (name, op, a, b)
        self.by_tt = {}
        for k in range(6):
            self.by_tt[var_tt(k)] = f"a{k + 1}"
        self.cse = {}

    def gate(self, op, a, b, tt):
        if tt in self.by_tt:
            return self.by_tt[tt]
        key = (op, a, b)
        if key in self.cse:
            return self.cse[key]
        name = f"t{len(self.gates)}"
        self.gates.append((name, op, a, b))
        self.cse[key] = name
        self.by_tt[tt] = name
        return name

    def build(self, tt, order, level):
        if tt in self.by_tt:
            return self.by_tt[tt]
        if tt ^ FULL in self.by_tt:
            return self.gate("not", self.by_tt[tt ^ FULL], None, tt)
        v = order[level]
        vt = var_tt(v)
        shift = 1 << (5 - v)
        f0 = tt & ~vt & FULL
        f0 |= f0 << shift
        f1 = tt & vt
        f1 |= f1 >> shift
        if f0 == f1:
            return self.build(f0, order, level + 1)
        s = self.by_tt[vt]
        if f0 == 0:
            return self.gate("and", self.build(f1, order, level + 1), s, tt)
        if f1 == 0:
            return self.gate("andn", self.build(f0, order, level + 1), s, tt)
        if f1 == f0 ^ FULL:
            return self.gate("xor", self.build(f0, order, level + 1), s, tt)
        if f1 == FULL:
            return self.gate("or", self.build(f0, order, level + 1), s, tt)
        if f0 == FULL:
            # ~s | f1 = ~(s & ~f1)
            g = self.gate("andn", s, self.build(f1, order, level + 1), vt & ~f1 & FULL)
            return self.gate("not", g, None, tt)
        a = self.build(f0, order, level + 1)
        b = self.build(f1, order, level + 1)
        d = self.gate("xor", a, b, f0 ^ f1)
        m = self.gate("and", d, s, (f0 ^ f1) & vt)
        return self.gate("xor", a, m, tt)


def live(c, names):
    # Drops the gates that no output needs (built for a function that turned out to exist already).
    needed = set(names)
    kept = []
    for name, op, a, b in reversed(c.gates):
        if name in needed:
            kept.append((name, op, a, b))
            needed.update(x for x in (a, b) if x is not None)
    c.gates = kept[::-1]
    return c


def outputs(box):
    # Output bit 0 is the S-box value's most significant bit, the first output bit of the standard.
    return [sum(1 << x for x in range(64) if (lookup(box, x) >> (3 - i)) & 1) for i in range(4)]


def best(box):
    result = None
    for order in itertools.permutations(range(6)):
        c = Circuit()
        names = [c.build(tt, order, 0) for tt in outputs(box)]
        live(c, names)
        if result is None or len(c.gates) < len(result[0].gates):
            result = (c, names)
    return result


def evaluate(c, names, x):
    val = {f"a{k + 1}": (x >> (5 - k)) & 1 for k in range(6)}
    for name, op, a, b in c.gates:
        if op == "and":
            val[name] = val[a] & val[b]
        elif op == "or":
            val[name] = val[a] | val[b]
        elif op == "xor":
            val[name] = val[a] ^ val[b]
        elif op == "andn":
            val[name] = val[a] & (val[b] ^ 1)
        else:
            val[name] = val[a] ^ 1
    return sum(val[n] << (3 - i) for i, n in enumerate(names))


def main():
    out = []
    out.append("// Gate-level circuits of the eight DES S-boxes, written by scripts/gen/des_sbox_circuits.py from the")
    out.append("// S-box tables.  Inputs a1..a6 are the box's six input bits, a1 first; the four output bits are XORed into")
    out.append("// o1..o4, o1 the first (most significant) bit of the box's value.  Only and, or, xor, and-not and not: no")
    out.append("// table and no branch, so the circuit runs in the same time for every input.")
    out.append("#pragma once")
    out.append("")
    out.append("namespace brodix1d::des_circuit {")
    total = 0
    for box in range(8):
        c, names = best(box)
        for x in range(64):
            assert evaluate(c, names, x) == lookup(box, x), (box, x)
        total += len(c.gates)
        out.append("")
        out.append(f"// S{box + 1}: {len(c.gates)} gates.")
        out.append("template <typename V>")
        out.append(f"inline void s{box + 1}(const V &a1, const V &a2, const V &a3, const V &a4, const V &a5, const V &a6, "
                   "V &o1, V &o2, V &o3, V &o4) noexcept {")
        for name, op, a, b in c.gates:
            expr = {"and": f"{a} & {b}", "or": f"{a} | {b}", "xor": f"{a} ^ {b}", "andn": f"andn({a}, {b})",
                    "not": f"~{a}"}[op]
            out.append(f"    const V {name} = {expr};")
        for i, n in enumerate(names):
            out.append(f"    o{i + 1} = o{i + 1} ^ {n};")
        out.append("}")
    out.append("")
    out.append("}  // namespace brodix1d::des_circuit")
    sys.stdout.write("\n".join(out) + "\n")
    sys.stderr.write(f"{total} gates in all\n")


if __name__ == "__main__":
    main()
