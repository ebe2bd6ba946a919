#!/usr/bin/env bash
# Fails when a 32-bit x86 binary holds instructions that the emulator running the 32-bit suites here (qemu-i386:
# SSE2, AVX2, BMI2, PCLMULQDQ) cannot execute, and that those suites therefore never ran: anything EVEX-encoded
# (AVX-512: zmm and mask registers, and its forms on xmm/ymm) and VPCLMULQDQ on ymm or zmm.
#
#   scripts/test/check_vector_isa.sh OBJDUMP BINARY
#
# Prints one line: "ok" or the number of such instructions and the first few of them; exits 1 when there are any.
set -u
objdump="$1" binary="$2"
if ! listing="$("$objdump" -d --no-show-raw-insn "$binary" 2>/dev/null)" ||
    ! raw="$("$objdump" -d "$binary" 2>/dev/null)"; then
    echo "cannot disassemble $binary"
    exit 1
fi
# By operands and mnemonics: zmm registers, mask registers (k0..k7 as operands or write masks), the upper
# sixteen vector registers, and VPCLMULQDQ on 256/512-bit vectors.
by_operand="$(grep -E '%zmm|%k[0-7]\b|\{%k|%[xy]mm(1[6-9]|2[0-9]|3[01])\b|vpclmulqdq[^#]*%[yz]mm' <<<"$listing")"
# By encoding: an instruction whose bytes start with the EVEX prefix 62 and whose mnemonic is a vector one (in
# 32-bit code 62 is otherwise BOUND, which names no vector register).
by_encoding="$(grep -E $'^[[:space:]]*[0-9a-f]+:\t62 [0-9a-f ]*\tv' <<<"$raw")"
found="$(printf '%s\n%s\n' "$by_operand" "$by_encoding" | grep -v '^$')"
if [ -z "$found" ]; then
    echo "ok"
    exit 0
fi
count="$(sed 's/^[[:space:]]*\([0-9a-f]*\):.*/\1/' <<<"$found" | sort -u | wc -l)"
examples="$(printf '%s\n%s\n' "$by_operand" "$by_encoding" | grep -v '^$' | head -n 3 | tr '\t' ' ' | tr -s ' ' | paste -sd ';')"
echo "$count instructions that the 32-bit suites cannot run, e.g. $examples"
exit 1
