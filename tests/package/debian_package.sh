#!/usr/bin/env bash
# The Debian package as a user meets it. lintian finds no error in it and it holds exactly the files
# in EXPECTED_FILES; `apt-get install ./PACKAGE.deb` installs it, and every library its binaries
# load comes from a package it depends on (Highway from Debian's libhwy1); the VST3 and LV2
# plug-ins load from the system folders and play (velor-probe, and a lilv host as LV2 hosts find
# plug-ins), reporting what the probe reports on the build's own bundle; lv2info finds the LV2;
# the installed fervo-render renders the demo song through the installed VST3 exactly as through
# its own processor; the installed standalone app starts and quits; Ardour finds the VST3 through
# its search path and round-trips it through a session; after `apt-get purge` nothing of the
# package is left. The purge runs however the test ends, and takes away the packages apt-get
# brought in with it too.
# Installs into the system, so it runs as root only, and never where the package is installed.
# Usage: debian_package.sh PACKAGES_FOLDER VERSION EXPECTED_FILES PROBE BUILT_VST3 LV2_URI OUT
set -uo pipefail
packages="$1"
version="$2"
expected="$3"
probe="$4"
built_vst3="$5"
uri="$6"
out="$7"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
name=orvane-saturator
vst3="/usr/lib/vst3/Orvane Saturator.vst3"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the test installs the package into the system with apt-get; run it as root"
    exit 77
fi
state() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | awk '{print $3}'; }
if [ -n "$(state "$name")" ] && [ "$(state "$name")" != not-installed ]; then
    echo "SKIP: $name is on this machine already ($(state "$name")); the test would replace and purge it"
    exit 77
fi
deb="$(ls "$packages/${name}_${version}_"*.deb 2>/dev/null | head -n 1)"
[ -f "$deb" ] || { echo "FAIL: no ${name}_${version}_*.deb in $packages (scripts/package makes it)"; exit 1; }
for tool in lintian lv2info c++ pkg-config; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup --package installs it)"; exit 1; }
done

rm -rf "$out"
mkdir -p "$out"
home="$(mktemp -d)"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share"
# Hosts look where a user's hosts look, in the user's (empty) and the system's folders.
unset LV2_PATH VST3_PATH
export DEBIAN_FRONTEND=noninteractive

# What apt-get installs for the package, itself among them: the purge takes exactly these away.
apt=(apt-get -y -q -o DPkg::Lock::Timeout=120)
brought=()
purged=0
purge()
{
    [ "$purged" = 1 ] && return
    purged=1
    local installed=()
    for package in "${brought[@]}"; do
        [ -n "$(state "$package")" ] && [ "$(state "$package")" != not-installed ] && installed+=("$package")
    done
    [ ${#installed[@]} -eq 0 ] || "${apt[@]}" purge "${installed[@]}" >"$out/purge.log" 2>&1
}
trap 'purge; rm -rf "$home"' EXIT
trap 'exit 130' INT TERM HUP

fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; return 1; fi; }

lintian "$deb" >"$out/lintian.txt" 2>&1
sed 's/^/    /' "$out/lintian.txt"
check "lintian reports no error on $(basename "$deb")" "! grep -q '^E: ' '$out/lintian.txt'"

dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort >"$out/files.txt"
check "the package holds exactly the files of $(basename "$expected")" \
      "diff <(sort '$expected') '$out/files.txt' >'$out/files.diff'" || sed 's/^/    /' "$out/files.diff"

echo "== apt-get install ./$(basename "$deb")"
cd "$(dirname "$deb")"
mapfile -t brought < <("${apt[@]}" -s install --no-install-recommends "./$(basename "$deb")" | sed -n 's/^Inst \([^ ]*\) .*/\1/p')
echo "    installs ${brought[*]}"
"${apt[@]}" install --no-install-recommends "./$(basename "$deb")" >"$out/install.log" 2>&1
cd - >/dev/null
check "apt-get installs the package" "[ \"\$(state $name)\" = installed ]" || { tail -n 20 "$out/install.log"; exit 1; }

# Every library a binary needs, as the loader finds it, belongs to a package this one depends on.
depends=" $(dpkg-query -W -f='${Depends}' "$name" | sed 's/([^)]*)//g; s/[,|]/ /g') "
missing=()
while IFS= read -r file; do
    [[ "$(file -b "$file")" == ELF* ]] || continue
    while read -r library _ path _; do
        owner=""
        for candidate in "$path" "$(realpath "$path" 2>/dev/null)" "${path#/usr}" "/usr$path"; do
            owner="$(dpkg-query -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1)" && [ -n "$owner" ] && break
        done
        [[ "$depends" == *" $owner "* ]] || missing+=("$(basename "$file"): $library from ${owner:-no package}")
    done < <(ldd "$file" | grep '=>' | grep -F -f <(readelf -d "$file" | sed -n 's/.*Shared library: \[\(.*\)\]/\1 =>/p'))
done < <(dpkg-query -L "$name")
check "every library the installed binaries load comes from a package it depends on ($(grep -o 'libhwy1[^,]*' <<<"$(dpkg-query -W -f='${Depends}' "$name")"))" \
      "[ ${#missing[@]} -eq 0 ]" || printf '    %s\n' "${missing[@]}"

"$probe" "$built_vst3" >"$out/probe-built.txt" 2>&1
"$probe" "$vst3" >"$out/probe-installed.txt" 2>&1
grep -v '^  ' "$out/probe-installed.txt" | sed 's/^/    /'
check "velor-probe loads the VST3 from $vst3 and it plays as the build's bundle does" \
      "grep -q '^Processing .*output peak' '$out/probe-installed.txt' && diff <(grep -v '^Bundle ' '$out/probe-built.txt') <(grep -v '^Bundle ' '$out/probe-installed.txt')"

c++ -std=c++20 -O2 -Wall -Wextra -Wshadow -Werror "$here/lv2_play.cpp" $(pkg-config --cflags --libs lilv-0) -o "$out/lv2-play" 2>"$out/lv2-play-build.log" \
    || { echo "FAIL: the LV2 host does not build:"; cat "$out/lv2-play-build.log"; exit 1; }
"$out/lv2-play" "$uri" >"$out/lv2-play.txt" 2>&1
sed 's/^/    /' "$out/lv2-play.txt"
check "a lilv host finds the LV2 in /usr/lib/lv2 and it plays with the VST3's latency and output" \
      "grep -qx 'Bundle      /usr/lib/lv2/Orvane Saturator.lv2/' '$out/lv2-play.txt' && diff <(grep -E '^(Latency|Processing) ' '$out/probe-built.txt') <(grep -E '^(Latency|Processing) ' '$out/lv2-play.txt')"

lv2info "$uri" >"$out/lv2info.txt" 2>&1
check "lv2info finds $uri in /usr/lib/lv2" \
      "[ \"\$(head -n 1 '$out/lv2info.txt')\" = '$uri' ] && grep -q 'Bundle:[[:space:]]*file:///usr/lib/lv2/Orvane%20Saturator.lv2/' '$out/lv2info.txt'"

(cd "$out" && fervo-render -o demo.wav --builtin --plugin) >"$out/render.txt" 2>&1
sed -n '/^Processor/,/^Difference/p' "$out/render.txt" | sed 's/^/    /'
check "the installed fervo-render renders the demo song through $vst3 as through its own processor" \
      "[ \"\$(command -v fervo-render)\" = /usr/bin/fervo-render ] && grep -qF 'VST3 $vst3' '$out/render.txt' && grep -q '^Difference.*(identical)' '$out/render.txt' && [ -s '$out/demo-builtin.wav' ]"

app="$(sed -n 's/^Exec=//p' /usr/share/applications/$name.desktop)"
check "the desktop entry starts $app, which is on the PATH" "[ \"\$(command -v '$app')\" = /usr/bin/$name ]"
"$here/../daw/standalone_audio_settings.sh" "$(command -v "$app")" "$out/standalone" | sed 's/^/    /'
status=${PIPESTATUS[0]}
check "the installed standalone app opens its audio settings and quits" "[ $status -eq 0 ]"

echo "== Ardour"
"$here/../daw/ardour_round_trip.sh" VST3 "$vst3" 68 --installed | sed 's/^/    /'
status=${PIPESTATUS[0]}
check "Ardour finds the VST3 in /usr/lib/vst3 through its search path and round-trips it" "[ $status -eq 0 ]"

echo "== apt-get purge $name"
purge
check "apt-get purges the package" "[ -z \"\$(state $name)\" ] || [ \"\$(state $name)\" = not-installed ]"
# What the package put down is gone, but for folders that other packages own or that hold others' files.
left=()
while IFS= read -r path; do
    path="/${path#./}"
    path="${path%/}"
    [ -e "$path" ] || continue
    [ -d "$path" ] && [ -n "$(ls -A "$path")" ] && continue
    dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path")
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t)
check "nothing of the package is left" "[ ${#left[@]} -eq 0 ]" || printf '    %s\n' "${left[@]}"
exit "$fail"
