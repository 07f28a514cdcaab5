#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The same bits on Windows: the Windows program, run under wine with a pipe and a file for its
# standard streams (no console: the plain stream), writes the same transcript byte for byte and
# ends with the same exit status as the native program, for the runs of
# tests/support/plain_stream_cases.sh; a reader that has gone and a full disk end both the same
# way too (exit status and standard error).
#   tests/windows/plain_stream_test.sh NATIVE_VELDRANO VELDRANO_EXE   (WINEPREFIX set)
set -euo pipefail
native=$1
exe=$2
here=$(dirname "$0")
wine=${WINE:-/usr/lib/wine/wine64}
export WINEDEBUG=-all

# shellcheck source=../support/plain_stream_cases.sh
source "$here/../support/plain_stream_cases.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
compare() { # name: the outputs and statuses in $work
    local name=$1
    if ! cmp -s "$work/native" "$work/windows" || [ "$native_status" != "$windows_status" ] ||
        ! cmp -s "$work/native.err" "$work/windows.err"; then
        echo "FAIL plain stream $name: status native $native_status, windows $windows_status" >&2
        diff <(tr -d '\r' <"$work/native") <(tr -d '\r' <"$work/windows") | head -20 >&2 || true
        diff "$work/native.err" "$work/windows.err" >&2 || true
        failed=1
    else
        echo "ok   plain stream $name ($(wc -c <"$work/native") bytes, status $native_status)"
    fi
}

for name in "${plain_stream_cases[@]}"; do
    "$name" >"$work/keys"
    native_status=0
    "$native" <"$work/keys" >"$work/native" 2>"$work/native.err" || native_status=$?
    windows_status=0
    # The keys through a pipe here (the native run read a file): the result must not depend on it.
    cat "$work/keys" | "$wine" "$exe" >"$work/windows" 2>"$work/windows.err" || windows_status=$?
    compare "$name"
done

# The command line: --help, --version and a usage error, on both streams.
for arguments in --help --version --bogus "--version extra"; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    { "$native" $arguments >"$work/native" 2>"$work/native.err" && native_status=0; } || native_status=$?
    # shellcheck disable=SC2086
    { "$wine" "$exe" $arguments >"$work/windows" 2>"$work/windows.err" && windows_status=0; } ||
        windows_status=$?
    compare "arguments $arguments"
done

# The output's reader gone after the first bytes: exit status 1, nothing on standard error.
every_screen >"$work/keys"
native_status=0
{ "$native" <"$work/keys" 2>"$work/native.err" || echo $? >"$work/native.status"; } | head -c 100 >"$work/native"
windows_status=0
{ "$wine" "$exe" <"$work/keys" 2>"$work/windows.err" || echo $? >"$work/windows.status"; } | head -c 100 >"$work/windows"
native_status=$(cat "$work/native.status" 2>/dev/null || echo 0)
windows_status=$(cat "$work/windows.status" 2>/dev/null || echo 0)
compare "reader gone"

# A full disk: "write error: No space left on device", exit status 1.
native_status=0
"$native" <"$work/keys" >/dev/full 2>"$work/native.err" || native_status=$?
windows_status=0
"$wine" "$exe" <"$work/keys" >/dev/full 2>"$work/windows.err" || windows_status=$?
: >"$work/native"
: >"$work/windows"
compare "full disk"
exit $failed
