#!/usr/bin/env bash
# gridvane.dll as a Windows program meets it: it imports from Windows's own DLLs only (its C++
# runtime is linked in) and exports its gv_ functions and nothing else.
#   check_dll.sh <objdump> <gridvane.dll>
set -euo pipefail
objdump=$1
dll=$2
table=$("$objdump" -p "$dll")
imports=$(sed -n 's/.*DLL Name: //p' <<<"$table" | tr a-z A-Z)
echo "imports: $(tr '\n' ' ' <<<"$imports")"
if grep -v -x -E 'KERNEL32.DLL|MSVCRT.DLL|SHELL32.DLL' <<<"$imports"; then
    echo "gridvane.dll needs other DLLs" >&2
    exit 1
fi
exports=$(sed -n '/Ordinal\/Name Pointer/,/^$/p' <<<"$table" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
echo "exports: $(tr '\n' ' ' <<<"$exports")"
[[ -n $exports ]] || { echo "gridvane.dll exports nothing" >&2; exit 1; }
if grep -v '^gv_' <<<"$exports"; then
    echo "gridvane.dll exports more than its interface" >&2
    exit 1
fi
