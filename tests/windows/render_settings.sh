# Sourced by the scripts that render the table of render-settings.txt: read_render_setting reads
# its next setting from standard input into `name` and `arguments` (fervo-render's options for
# it), skipping comments and blank lines; it fails at the end of the table.
trimmed()
{
    local text="${1#"${1%%[![:space:]]*}"}"
    printf '%s' "${text%"${text##*[![:space:]]}"}"
}

read_render_setting()
{
    local line preset sets setting
    while IFS= read -r line; do
        line="${line%%#*}"
        [[ "$line" =~ [^[:space:]] ]] || continue
        IFS='|' read -r name preset sets <<<"$line"
        name="$(trimmed "$name")"
        preset="$(trimmed "$preset")"
        arguments=()
        [ -n "$preset" ] && arguments+=(--preset "$preset")
        for setting in $sets; do
            arguments+=(--set "$setting")
        done
        return 0
    done
    return 1
}
