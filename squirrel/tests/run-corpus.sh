#!/usr/bin/env bash
# Runs every <name>.nut of a folder with the interpreter and compares stdout with <name>.out.
# Scripts listed in faults.txt are skipped when SKIP_FAULTS=1. Exit 77 when the folder is absent.
set -u
sq=$1
dir=$2
[ -d "$dir" ] || { echo "no corpus at $dir"; exit 77; }
declare -A skip=()
if [ "${SKIP_FAULTS:-0}" = 1 ] && [ -f "$dir/faults.txt" ]; then
    while read -r name _; do
        case "$name" in ''|'#'*) continue ;; esac
        skip[$name]=1
    done < "$dir/faults.txt"
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
for script in "$dir"/*.nut; do
    name=$(basename "$script" .nut)
    [ -n "${skip[$name]:-}" ] && continue
    timeout -k 2 10 "$sq" "$script" > "$tmp/out" 2> /dev/null < /dev/null
    if ! cmp -s "$tmp/out" "$dir/$name.out"; then
        echo "FAIL $name"
        diff "$dir/$name.out" "$tmp/out" | head -n 10 | sed 's/^/    /'
        failed=$((failed + 1))
    fi
done
echo "$failed failed"
[ $failed -eq 0 ]
