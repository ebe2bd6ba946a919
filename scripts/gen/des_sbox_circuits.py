#!/usr/bin/env python3
"""Searches gate-level circuits for the eight DES S-boxes and writes them as C++ headers.

Each S-box is four Boolean functions of its six inputs, held as 64-bit truth tables.  Three circuit sets:

  src/cipher/bitslice/des_sbox_circuits.h          two-input gates: and, or, xor, andn (a & ~b), not;
  src/cipher/bitslice/des_sbox_circuits_ternary.h  one three-input gate of any function (an 8-bit truth table);
  src/cipher/bitslice/des_sbox_circuits_previous.h the earlier two-input circuits (Shannon expansion over one
                                                   input order), kept only so that the benchmark can compare.

The search (the first two sets) builds the four outputs one after another into one shared pool of gates.  A
function is wanted only on a care set (the inputs that still matter below the splits above it), so any gate that
agrees with it there serves.  For a wanted function it tries, in turn: a gate already in the pool; one new gate over
two pool gates (or, for the three-input set, any function of three); two new gates (two-input set: one pool gate
combined with a new gate over the pool); and else a split on an input x into the halves x = 0 and x = 1, each
half searched recursively on its own care set and joined by a multiplexer (two-input set: a ^ (b & x), a found
on x = 0 and b then on x = 1, or a single and / and-not / or where one half is constant; three-input set: one
bit-select gate).  The inputs are split in a fixed order per run; the runs try every choice of the first two
inputs with two orders of the four outputs, then the three best split orders with every order of the outputs,
and the circuit with the fewest gates is kept.  The gates are then written depth first, each output XORed out
as soon as it is complete, so that few values are live at once.  Everything is enumerated in a fixed order, so a
run is deterministic.  Every circuit is checked against the S-box table for all 64 inputs before it is written.

Run it again only if the gate sets or the search change; the output is checked in.  It takes some minutes:
  nice -n 10 python3 scripts/gen/des_sbox_circuits.py
"""
import itertools
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "src/cipher/bitslice"
FULL = (1 << 64) - 1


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


def var_tt(k):
    # Input k = 0..5 is a(k+1), bit 5 - k of the S-box input x (a1 most significant, as in the table).
    return sum(1 << x for x in range(64) if (x >> (5 - k)) & 1)


VARS = [var_tt(k) for k in range(6)]


def outputs(box):
    # Output 0 is the S-box value's most significant bit, the first output bit of the round function.
    return [sum(1 << x for x in range(64) if (SBOX[box][x] >> (3 - i)) & 1) for i in range(4)]


def ternary_tt(code, a, b, c):
    # The three-input gate: bit (a << 2 | b << 1 | c) of code is the result for those input bits.
    r = 0
    for k in range(8):
        if (code >> k) & 1:
            r |= (a if k & 4 else ~a) & (b if k & 2 else ~b) & (c if k & 1 else ~c)
    return r & FULL


def gate_tt(op, args):
    if op == "and":
        return args[0] & args[1]
    if op == "or":
        return args[0] | args[1]
    if op == "xor":
        return args[0] ^ args[1]
    if op == "andn":
        return args[0] & ~args[1] & FULL
    if op == "not":
        return ~args[0] & FULL
    return ternary_tt(op, *args)


# Bit-select: x ? b : a, as a three-input gate over (x, b, a).
SELECT = 0xCA


class Search:
    """One search run: a pool of gates (truth tables, inputs first), built for the four outputs of one S-box."""

    def __init__(self, ternary, order):
        self.ternary = ternary
        self.order = order
        self.tts = list(VARS)
        self.known = set(VARS)
        self.gates = []  # (truth table, op, argument truth tables)

    def add(self, op, *args):
        # A gate whose function the pool has already (found for a smaller care set) is not built twice.
        tt = gate_tt(op, args)
        if tt in self.known:
            return tt
        self.known.add(tt)
        self.tts.append(tt)
        self.gates.append((tt, op, args))
        return tt

    def find0(self, t, c):
        for p in self.tts:
            if not (p ^ t) & c:
                return p
        return None

    def find1(self, t, c):
        # One new gate over the pool equal to t on c, as (op, args), or None.
        if self.ternary:
            return self.find1_ternary(t, c)
        ts = self.tts
        tc, nt = t & c, ~t & c
        by_care = {}
        for q in ts:
            by_care.setdefault(q & c, q)
        for p in ts:
            q = by_care.get((p ^ t) & c)
            if q is not None and q != p:
                return ("xor", p, q)
        for p in ts:
            if not tc & ~p:  # p covers t on c: t = p & q, or p & ~q
                m = c & p
                for q in ts:
                    if q != p and not (q ^ t) & m:
                        return ("and", p, q)
                for q in ts:
                    if q != p and not (q ^ ~t) & m:
                        return ("andn", p, q)
            if not p & nt:  # p inside t on c: t = p | q
                m = c & ~p
                for q in ts:
                    if q != p and not (q ^ t) & m:
                        return ("or", p, q)
        return None

    def find1_ternary(self, t, c):
        ts = self.tts
        n = len(ts)
        nt = ~t & FULL
        for i in range(n):
            p = ts[i]
            for j in range(i + 1, n):
                q = ts[j]
                # The cells of (p, q) on c where t takes both values: the third input must tell them apart.
                mixed = [cell for cell in (c & p & q, c & p & ~q, c & ~p & q, c & ~p & ~q) if cell & t and cell & nt]
                if not mixed:
                    third = next(r for r in ts if r != p and r != q)
                    return self.ternary_gate(t, c, p, q, third)
                for k in range(j + 1, n):
                    r = ts[k]
                    if all(not (r ^ t) & cell or not (r ^ nt) & cell for cell in mixed):
                        return self.ternary_gate(t, c, p, q, r)
        return None

    @staticmethod
    def ternary_gate(t, c, a, b, d):
        code = 0
        for k in range(8):
            cell = c & (a if k & 4 else ~a) & (b if k & 2 else ~b) & (d if k & 1 else ~d)
            if cell & t:
                code |= 1 << k
        return (code, a, b, d)

    def find2(self, t, c):
        # Two new gates, the last one joining a pool gate p with one new gate: (op, p, inner, p first?) or None.
        tc, nt = t & c, ~t & c
        for p in list(self.tts):
            g = self.find1((t ^ p) & FULL, c)
            if g:
                return ("xor", p, g, True)
        for p in list(self.tts):
            if not tc & ~p:
                g = self.find1(t, c & p)
                if g:
                    return ("and", p, g, True)
                g = self.find1(~t & FULL, c & p)
                if g:
                    return ("andn", p, g, True)
            if not p & nt:
                g = self.find1(t, c & ~p)
                if g:
                    return ("or", p, g, True)
            if not p & tc:
                g = self.find1(t, c & ~p)
                if g:
                    return ("andn", p, g, False)
        return None

    def solve(self, t, c):
        """A pool gate equal to t on the care set c, adding the gates it needs."""
        p = self.find0(t, c)
        if p is not None:
            return p
        g = self.find1(t, c)
        if g is not None:
            return self.add(*g)
        if not self.ternary:
            g = self.find2(t, c)
            if g is not None:
                op, p, inner, p_first = g
                u = self.add(*inner)
                return self.add(op, p, u) if p_first else self.add(op, u, p)
        for v in self.order:
            x = VARS[v]
            if c & x and c & ~x:
                return self.split(t, c, x)
        # c is a single input, on which no pool gate has t's value: the complement of one that has ~t.
        return self.add("not", self.find0(~t & FULL, c))

    def split(self, t, c, x):
        lo, hi = c & ~x, c & x
        if self.ternary:
            a = self.solve(t, lo)
            b = self.solve(t, hi)
            return self.add(SELECT, x, b, a)
        if not t & lo:
            return self.add("and", self.solve(t, hi), x)
        if not t & hi:
            return self.add("andn", self.solve(t, lo), x)
        if not ~t & hi:
            return self.add("or", self.solve(t, lo), x)
        a = self.solve(t, lo)
        b = self.solve(t ^ a, hi)
        return self.add("xor", a, self.add("and", b, x))

    def live(self, roots):
        # The gates that the outputs need, in pool order (the others were built for a function that turned out
        # to be there already).
        needed = set(roots)
        kept = []
        for tt, op, args in reversed(self.gates):
            if tt in needed:
                needed.discard(tt)
                kept.append((tt, op, args))
                needed.update(args)
        return kept[::-1]


# The split orders tried first: every choice of the first two inputs, the others after them in their own order (the
# first splits decide most of the circuit; all 720 orders cost ten times as long for a gate or two), each with two
# orders of the outputs.  Then the three best split orders again with every order of the four outputs.
INPUT_ORDERS = [o for o in itertools.permutations(range(6)) if list(o[2:]) == sorted(o[2:])]
OUTPUT_ORDERS = [(0, 1, 2, 3), (3, 2, 1, 0)]
BEST_ORDERS_AGAIN = 3


def build(box, ternary, order, output_order):
    targets = outputs(box)
    s = Search(ternary, order)
    roots = [None] * 4
    for i in output_order:
        roots[i] = s.solve(targets[i], FULL)
    return s.live(roots), roots


def search(box, ternary):
    # Candidates are compared by gate count, then by the order in which they were tried: deterministic.
    best = None
    ranked = []
    for order in INPUT_ORDERS:
        for output_order in OUTPUT_ORDERS:
            gates, roots = build(box, ternary, order, output_order)
            ranked.append((len(gates), len(ranked), order))
            if best is None or len(gates) < len(best[0]):
                best = (gates, roots)
    again = []
    for _, _, order in sorted(ranked):
        if order not in again:
            again.append(order)
        if len(again) == BEST_ORDERS_AGAIN:
            break
    for order in again:
        for output_order in itertools.permutations(range(4)):
            gates, roots = build(box, ternary, order, output_order)
            if len(gates) < len(best[0]):
                best = (gates, roots)
    return best


def previous(box):
    # The earlier circuits: Shannon expansion over one input order, intermediate functions shared by truth table
    # (complements included), the order with the fewest gates kept.
    targets = outputs(box)
    best = None
    for order in itertools.permutations(range(6)):
        gates = []
        by_tt = {v: v for v in VARS}
        memo = {}

        def gate(op, args):
            tt = gate_tt(op, args)
            if tt in by_tt:
                return by_tt[tt]
            key = (op, args)
            if key not in memo:
                gates.append((tt, op, args))
                memo[key] = tt
                by_tt[tt] = tt
            return memo[key]

        def build(tt, level):
            if tt in by_tt:
                return by_tt[tt]
            if tt ^ FULL in by_tt:
                return gate("not", (by_tt[tt ^ FULL],))
            vt = VARS[order[level]]
            shift = 1 << (5 - order[level])
            f0 = tt & ~vt & FULL
            f0 |= f0 << shift
            f1 = tt & vt
            f1 |= f1 >> shift
            if f0 == f1:
                return build(f0, level + 1)
            if f0 == 0:
                return gate("and", (build(f1, level + 1), vt))
            if f1 == 0:
                return gate("andn", (build(f0, level + 1), vt))
            if f1 == f0 ^ FULL:
                return gate("xor", (build(f0, level + 1), vt))
            if f1 == FULL:
                return gate("or", (build(f0, level + 1), vt))
            if f0 == FULL:
                return gate("not", (gate("andn", (vt, build(f1, level + 1))),))
            a = build(f0, level + 1)
            b = build(f1, level + 1)
            return gate("xor", (a, gate("and", (gate("xor", (a, b)), vt))))

        roots = [build(tt, 0) for tt in targets]
        needed = set(roots)
        kept = []
        for tt, op, args in reversed(gates):
            if tt in needed:
                needed.discard(tt)
                kept.append((tt, op, args))
                needed.update(args)
        if best is None or len(kept) < len(best[0]):
            best = (kept[::-1], roots)
    return best


def check(box, gates, roots):
    # Evaluates the circuit one input at a time, as written, against the table.
    for x in range(64):
        val = {v: (x >> (5 - k)) & 1 for k, v in enumerate(VARS)}
        for tt, op, args in gates:
            bits = [val[a] for a in args]
            if op == "and":
                val[tt] = bits[0] & bits[1]
            elif op == "or":
                val[tt] = bits[0] | bits[1]
            elif op == "xor":
                val[tt] = bits[0] ^ bits[1]
            elif op == "andn":
                val[tt] = bits[0] & (bits[1] ^ 1)
            elif op == "not":
                val[tt] = bits[0] ^ 1
            else:
                val[tt] = (op >> (bits[0] << 2 | bits[1] << 1 | bits[2])) & 1
        got = sum(val[r] << (3 - i) for i, r in enumerate(roots))
        assert got == SBOX[box][x], (box, x, got)


def schedule(gates, roots):
    """The gates in an order that keeps few values live: each output's gates depth first, the operand with the
    larger cone first, so that a value is used soon after it is made; each output is then XORed out at once.
    Returns the gates in that order, with (None, i, root) marking where output i is complete."""
    by_tt = {tt: (tt, op, args) for tt, op, args in gates}
    cone = {}

    def size(tt):
        if tt not in by_tt:
            return 0
        if tt not in cone:
            seen = set()
            stack = [tt]
            while stack:
                x = stack.pop()
                if x in by_tt and x not in seen:
                    seen.add(x)
                    stack.extend(by_tt[x][2])
            cone[tt] = len(seen)
        return cone[tt]

    done = set()
    order = []

    def visit(tt):
        if tt not in by_tt or tt in done:
            return
        args = by_tt[tt][2]
        for a in sorted(args, key=lambda x: -size(x)):
            visit(a)
        done.add(tt)
        order.append(by_tt[tt])

    for i, r in enumerate(roots):
        visit(r)
        order.append((None, i, r))
    return order


def emit(path, namespace, gate_words, circuits, reorder):
    out = [
        "// Gate-level circuits of the eight DES S-boxes, written by scripts/gen/des_sbox_circuits.py, which found",
        "// them and checked each against the S-box table for all 64 inputs; do not edit.",
        *[f"// {line}" for line in gate_words],
        "// Inputs a1..a6 are the box's six input bits, a1 first; the four output bits are XORed into o1..o4, o1 the",
        "// first (most significant) bit of the box's value.  No table and no branch: the same gates run for every",
        "// input.",
        "#pragma once",
        "",
        f"namespace brodix1d::{namespace} {{",
    ]
    total = 0
    for box, (gates, roots) in enumerate(circuits):
        total += len(gates)
        # The earlier set stays in the order it always had, its outputs XORed out at the end.
        steps = schedule(gates, roots) if reorder else gates + [(None, i, r) for i, r in enumerate(roots)]
        name = {v: f"a{k + 1}" for k, v in enumerate(VARS)}
        for i, (tt, _, _) in enumerate(x for x in steps if x[0] is not None):
            name[tt] = f"t{i}"
        out.append("")
        out.append(f"// S{box + 1}: {len(gates)} gates.")
        out.append("template <typename V>")
        # Wrapped as clang-format wraps it, so that the file stays as written.
        out.append(f"inline void s{box + 1}(const V &a1, const V &a2, const V &a3, const V &a4, const V &a5, "
                   "const V &a6, V &o1, V &o2, V &o3,")
        out.append("               V &o4) noexcept {")
        for tt, op, args in steps:
            if tt is None:
                out.append(f"    o{op + 1} = o{op + 1} ^ {name[args]};")
                continue
            a = [name[x] for x in args]
            if op == "and":
                expr = f"{a[0]} & {a[1]}"
            elif op == "or":
                expr = f"{a[0]} | {a[1]}"
            elif op == "xor":
                expr = f"{a[0]} ^ {a[1]}"
            elif op == "andn":
                expr = f"andn({a[0]}, {a[1]})"
            elif op == "not":
                expr = f"~{a[0]}"
            else:
                expr = f"ternary<0x{op:02X}>({a[0]}, {a[1]}, {a[2]})"
            out.append(f"    const V {name[tt]} = {expr};")
        out.append("}")
    out.append("")
    out.append(f"}}  // namespace brodix1d::{namespace}")
    path.write_text("\n".join(out) + "\n")
    return total


def main():
    sets = [
        ("des_sbox_circuits.h", "des_circuit", ["Two-input gates: and, or, xor, andn(a, b) = a & ~b, not."],
         lambda box: search(box, False), True),
        ("des_sbox_circuits_ternary.h", "des_circuit_ternary",
         ["One gate kind: ternary<F>(a, b, c), any function F of three inputs, the result for input bits a, b, c",
          "being bit a << 2 | b << 1 | c of F (the order of the vector instruction's truth table)."],
         lambda box: search(box, True), True),
        ("des_sbox_circuits_previous.h", "des_circuit_previous",
         ["The earlier two-input circuits (Shannon expansion over one input order), kept only so that the",
          "benchmark can compare them with the searched ones; no form of the module uses them."], previous, False),
    ]
    only = sys.argv[1:]
    for file, namespace, words, find, reorder in sets:
        if only and file not in only:
            continue
        circuits = []
        for box in range(8):
            gates, roots = find(box)
            check(box, gates, roots)
            circuits.append((gates, roots))
            sys.stderr.write(f"{file} S{box + 1}: {len(gates)} gates\n")
        total = emit(OUT / file, namespace, words, circuits, reorder)
        sys.stderr.write(f"{file}: {total} gates, {total / 8:.2f} a box\n")


if __name__ == "__main__":
    main()
