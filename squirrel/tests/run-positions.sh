#!/usr/bin/env bash
# Compiles each source of a table with the interpreter and compares the compile error it reports
# with the expected one. Table lines: "line column message<TAB>source", the source written with
# printf %b escapes (\n, \r, \\).
set -u
sq=$1
table=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
while IFS=$'\t' read -r expected src; do
    case "$expected" in ''|'#'*) continue ;; esac
    printf '%b' "$src" > "$tmp/case.nut"
    got=$(timeout -k 2 10 "$sq" "$tmp/case.nut" 2>&1 > /dev/null < /dev/null |
          sed -n 's/.*line = (\(.*\)) column = (\(.*\)) : error \(.*\)/\1 \2 \3/p')
    if [ "$got" != "$expected" ]; then
        echo "FAIL [$src]: expected '$expected', got '$got'"
        failed=$((failed + 1))
    fi
done < "$table"
echo "$failed failed"
[ $failed -eq 0 ]
