#!/usr/bin/env bash
# Reads the LV2 bundle as hosts do (lilv's lv2info) and validates its Turtle against the installed
# LV2 vocabularies (lv2_validate).
# Usage: lv2_metadata.sh BUNDLE URI
set -uo pipefail
bundle="$1"
uri="$2"

for tool in lv2info lv2_validate sord_validate; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup --daw installs it)"; exit 1; }
done
[ -d "$bundle" ] || { echo "FAIL: no bundle at $bundle (build the LV2 target)"; exit 1; }

folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi; }

# A folder of its own so lilv sees this bundle and nothing installed on the machine.
mkdir -p "$folder/lv2"
ln -s "$bundle" "$folder/lv2/"
info="$(LV2_PATH="$folder/lv2" lv2info "$uri" 2>&1)"
echo "$info" | sed -n '1,8p'
field() { sed -n "s/^[[:space:]]*$1:[[:space:]]*//p" <<<"$info" | head -n 1; }

check "lv2info lists the plug-in under $uri" "[ \"$(head -n 1 <<<"$info")\" = \"$uri\" ]"
check "its name is Orvane Saturator" "[ \"$(field Name)\" = 'Orvane Saturator' ]"
check "its maker is Kestlewood" "[ \"$(field Author)\" = Kestlewood ]"
check "it reports its latency" "grep -q '^[[:space:]]*Has latency:[[:space:]]*yes' <<<\"\$info\""
# An empty address would read as the bundle's own Turtle file.
check "no maker e-mail or homepage points into the bundle" \
      "! grep -E '^[[:space:]]*Author (Email|Homepage):' <<<\"\$info\" | grep -q 'file:'"
check "no maker e-mail or homepage is given (the maker publishes none)" \
      "! grep -qE '^[[:space:]]*Author (Email|Homepage):' <<<\"\$info\""

# lv2_validate passes its arguments unquoted, so the Turtle files go to a folder without spaces.
mkdir -p "$folder/ttl"
cp "$bundle"/*.ttl "$folder/ttl/"
report="$(lv2_validate "$folder"/ttl/*.ttl 2>&1)"
summary="$(grep -E '^Found [0-9]+ errors' <<<"$report")"
echo "lv2_validate: ${summary:-no summary}"
check "lv2_validate reads every Turtle file" "[ -n \"$summary\" ] && ! grep -qiE 'syntax|bad|failed to' <<<\"\$report\""
# Toggle and enumeration hints on the plug-in's lv2:Parameter properties are port properties,
# which the LV2 vocabulary allows on ports only; JUCE's own LV2 host reads them there, so they stay,
# and this one kind of finding is listed rather than failed. Any other finding fails.
known='Subject not in domain <http://lv2plug.in/ns/lv2core#Port>'
others="$(grep '^error:' <<<"$report" | grep -vE "$known")"
grep '^error:' <<<"$report" | grep -E "$known" | sort | uniq -c | sed 's/^/  known: /'
check "lv2_validate finds nothing but the port-property hints on parameters" "[ -z \"\$others\" ]"
[ -z "$others" ] || echo "$others"
exit "$fail"
