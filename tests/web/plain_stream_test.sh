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

# shellcheck source=../support/plain_stream_cases.sh
source "$here/../support/plain_stream_cases.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for name in "${plain_stream_cases[@]}"; do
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
