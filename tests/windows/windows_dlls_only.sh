#!/usr/bin/env bash
# The Windows binaries are linked statically, so that they run on any Windows without MinGW's
# runtime DLLs (libstdc++, libgcc, winpthreads) or the image libraries beside them: every DLL they
# import must be one of Windows' own, which a Wine prefix's system32 holds.
# Usage: windows_dlls_only.sh WINE_RUN PREFIX OBJDUMP BINARY...
set -uo pipefail
wine_run="$1"
prefix="$2"
objdump="$3"
shift 3
"$wine_run" "$prefix" cmd /c exit </dev/null >/dev/null 2>&1
system32="$prefix/drive_c/windows/system32"
[ -d "$system32" ] || { echo "FAIL: no Wine prefix at $prefix"; exit 1; }

failed=0
for binary in "$@"; do
    dlls="$("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p')"
    foreign=()
    for dll in $dlls; do
        [ -e "$system32/${dll,,}" ] || foreign+=("$dll")
    done
    if [ -z "$dlls" ] || [ ${#foreign[@]} -gt 0 ]; then
        echo "FAIL $(basename "$binary"): needs ${foreign[*]:-no DLL at all?}"
        failed=1
    else
        echo "ok $(basename "$binary"): $(echo $dlls | wc -w) DLLs, all Windows' own"
    fi
done
exit "$failed"
