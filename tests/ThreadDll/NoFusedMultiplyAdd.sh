#!/bin/sh
# Fails when the numeric core's archive holds any fused multiply-add instruction, which would round
# a product and a sum as one and change counts. Usage: NoFusedMultiplyAdd.sh <objdump> <archive>
set -eu
Listing=$(mktemp)
trap 'rm -f "$Listing"' EXIT
"$1" -d --no-show-raw-insn "$2" > "$Listing"
# The check means something only if the vector kernel's code is there to inspect.
if [ "$(grep -c 'vmulpd' "$Listing" || true)" -eq 0 ]; then
    echo "no vector multiply in $2: the kernel's vector code is missing from the disassembly" >&2
    exit 1
fi
if grep -Eq 'vfn?m(add|sub)' "$Listing"; then
    echo "fused multiply-add instructions in $2:" >&2
    grep -E '^[0-9a-f]+ <|vfn?m(add|sub)' "$Listing" | grep -B1 -E 'vfn?m(add|sub)' >&2 || true
    exit 1
fi
echo "no fused multiply-add in $2"
