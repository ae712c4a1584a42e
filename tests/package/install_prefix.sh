#!/usr/bin/env bash
# `cmake --install --strip` of the Release build into a prefix of a user's own: it holds what the
# Debian package holds under /usr, but for the package's copyright file and changelog, and adds
# the licence and the bundles' private copies of Highway, from which the installed bundles load
# it; the installed fervo-render finds the VST3 bundle installed with it.
# Usage: install_prefix.sh BUILD_DIR DEBIAN_PACKAGE_FILES OUT
set -uo pipefail
build="$1"
package_files="$2"
out="$3"
doc=share/doc/orvane-saturator

rm -rf "$out"
mkdir -p "$out"
prefix="$out/prefix"
cmake --install "$build" --prefix "$prefix" --strip >"$out/install.log" 2>&1 \
    || { echo "FAIL: cmake --install failed:"; cat "$out/install.log"; exit 1; }
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; return 1; fi; }

(cd "$prefix" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$out/files.txt"
{
    sed 's|^/usr/||' "$package_files" | grep -vxE "$doc/(copyright|changelog\.gz)"
    echo "$doc/LICENSE"
    dirname "$(grep -x 'lib/vst3/.*\.so' <(sed 's|^/usr/||' "$package_files"))" | sed 's|$|/libhwy.so.1|'
    dirname "$(grep -x 'lib/lv2/.*\.so' <(sed 's|^/usr/||' "$package_files"))" | sed 's|$|/libhwy.so.1|'
} | sort >"$out/expected.txt"
check "the prefix holds the package's files, the licence and the bundles' copies of Highway" \
      "diff '$out/expected.txt' '$out/files.txt' >'$out/files.diff'" || sed 's/^/    /' "$out/files.diff"

for binary in "$prefix"/lib/vst3/*/Contents/*/*.so "$prefix"/lib/lv2/*/*.so; do
    ldd "$binary" >"$out/ldd.txt" 2>&1
    file -b "$binary" >"$out/file.txt" 2>&1
    check "$(basename "$binary") loads Highway from the copy beside it and is stripped" \
          "grep -qF 'libhwy.so.1 => $(dirname "$binary")/libhwy.so.1' '$out/ldd.txt' && grep -q ', stripped' '$out/file.txt'" \
        || sed 's/^/    /' "$out/ldd.txt" "$out/file.txt"
done

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
(cd "$out" && HOME="$home" "$prefix/bin/fervo-render" -o demo.wav --plugin) >"$out/render.txt" 2>&1
# It names the bundle by its path from the folder it runs in.
check "the installed fervo-render renders through the VST3 bundle in PREFIX/lib/vst3" \
      "grep -qx 'Processor .*, VST3 prefix/lib/vst3/Orvane Saturator.vst3' '$out/render.txt' && [ -s '$out/demo.wav' ]"
exit "$fail"
