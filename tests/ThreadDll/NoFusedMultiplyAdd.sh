#!/bin/sh
# Fails when the numeric core's archive holds any fused multiply-add instruction, which would round
# a product and a sum as one and change counts. Usage: NoFusedMultiplyAdd.sh <objdump> <archive>
set -eu
Listing=$("$1" -d --no-show-raw-insn "$2")
# The check means something only if the vector kernel's code is there to inspect.
if ! printf '%s\n' "$Listing" | grep -q 'vmulpd'; then
    echo "no vector multiply in $2: the kernel's vector code is missing from the disassembly" >&2
    exit 1
fi
Found=$(printf '%s\n' "$Listing" | grep -E '^[0-9a-f]+ <|vfn?m(add|sub)' | grep -B1 -E 'vfn?m(add|sub)' || true)
if [ -n "$Found" ]; then
    echo "fused multiply-add instructions in $2:" >&2
    printf '%s\n' "$Found" >&2
    exit 1
fi
echo "no fused multiply-add in $2"
