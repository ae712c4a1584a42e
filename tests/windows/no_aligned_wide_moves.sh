#!/usr/bin/env bash
# GCC for 64-bit Windows aligns the stack to 16 bytes only, so an aligned 32- or 64-byte move of a
# spilled AVX or AVX-512 register can fault. The build has the assembler encode every aligned
# vector move as an unaligned one, so any aligned move of a ymm or zmm register left in the given
# Windows binaries is code built without that: this finds them.
# Usage: no_aligned_wide_moves.sh OBJDUMP BINARY...
set -uo pipefail
objdump="$1"
shift
failed=0
for binary in "$@"; do
    listing="$("$objdump" -d --no-show-raw-insn "$binary")" || { echo "FAIL: cannot disassemble $binary"; exit 1; }
    aligned="$(grep -cE 'vmov(aps|apd|dqa|dqa32|dqa64)[[:space:]].*%[yz]mm' <<<"$listing")"
    unaligned="$(grep -cE 'vmov(ups|upd|dqu|dqu8|dqu16|dqu32|dqu64)[[:space:]].*%[yz]mm' <<<"$listing")"
    if [ "$aligned" -ne 0 ]; then
        echo "FAIL $(basename "$binary"): $aligned aligned moves of ymm or zmm registers, for example:"
        grep -m 5 -E 'vmov(aps|apd|dqa|dqa32|dqa64)[[:space:]].*%[yz]mm' <<<"$listing"
        failed=1
    elif [ "$unaligned" -eq 0 ]; then
        echo "FAIL $(basename "$binary"): no wide vector moves at all; is the AVX code missing?"
        failed=1
    else
        echo "ok $(basename "$binary"): $unaligned wide vector moves, none aligned"
    fi
done
exit "$failed"
