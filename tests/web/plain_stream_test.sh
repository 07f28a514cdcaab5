#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The same bits: the WebAssembly build, run under node as the plain stream, writes the same
# transcript byte for byte and ends with the same exit status as the native program, for a run
# through every screen and for each kind of run-time error.
#   tests/web/plain_stream_test.sh NATIVE_VELDRANO WEB_VELDRANO_JS
set -euo pipefail
native=$1
web=$2
here=$(dirname "$0")

# Visits from the main menu: the lines typed at one screen, then the Enter of its return prompt.
visit() {
    printf '%s\n' "$@"
    printf '\n'
}
every_screen() {
    printf '\n'
    # Areas (1 1 n) and volumes (1 2 n) of every figure, with as many numbers as each asks for.
    local areas=(1 1 2 2 2 2 1 3 2 1) volumes=(1 3 2 2 2 1)
    local n
    for n in "${!areas[@]}"; do visit 1 1 $((n + 1)) $(seq 2 $((areas[n] + 1))); done
    for n in "${!volumes[@]}"; do visit 1 2 $((n + 1)) $(seq 3 $((volumes[n] + 2))); done
    visit 2 1 30.5 60.25
    visit 2 2 1 2
    visit 2 3 5 12 13
    visit 2 4 .5
    visit 2 5 10
    visit 2 6 2
    visit 3 1 .1 .2
    visit 3 2 5 8
    visit 3 3 -2 0
    visit 3 4 1 3
    visit 3 5 10
    visit 3 6 25 200
    visit 3 7 1 30
    visit 3 7 2 60
    visit 3 7 3 90
    for n in $(seq 1 14); do visit 4 "$n" 7.5; done
    visit 4 4 abc 1e400 10    # rejected entries: Redo from start, Overflow
    printf '5\n\n'
}

cases=(every_screen error_5 error_6 error_11 break_key)
error_5() { printf '\n3\n5\n-1\n'; }
error_6() { printf '\n1\n2\n1\n1e103\n'; }
error_11() { printf '\n3\n4\n1\n0\n'; }
break_key() { printf '\n3\n4\n12\003\n'; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for name in "${cases[@]}"; do
    "$name" >"$work/keys"
    native_status=0
    "$native" <"$work/keys" >"$work/native" 2>"$work/native.err" || native_status=$?
    web_status=0
    node "$here/plain_stream.cjs" "$web" <"$work/keys" >"$work/web" 2>"$work/web.err" ||
        web_status=$?
    if ! cmp -s "$work/native" "$work/web" || [ "$native_status" != "$web_status" ]; then
        echo "FAIL plain stream $name: status native $native_status, web $web_status" >&2
        diff <(tr -d '\r' <"$work/native") <(tr -d '\r' <"$work/web") | head -20 >&2 || true
        cat "$work/web.err" >&2
        failed=1
    else
        echo "ok   plain stream $name ($(wc -c <"$work/native") bytes, status $native_status)"
    fi
done
exit $failed
