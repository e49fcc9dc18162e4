#!/usr/bin/env bash
# The real clock under valgrind's memcheck for a minute (or the seconds given), then ended by
# SIGTERM: no block definitely lost by our code, no invalid access from our code. CI runs the
# same test (tests/robustness/memcheck.sh) until a minute change has rewritten the date; this
# runs it longer on request.
#
# usage: tools/soak/memcheck.sh [BUILD_DIR [SECONDS]]
# BUILD_DIR is a build without sanitizers (default: build-tests); SECONDS defaults to 60.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$root/build-tests}" && pwd)
export ORVANTA_MEMCHECK_SECONDS=${2:-60}
export ORVANTA_DESKDRIVER=$build/tools/deskdriver/deskdriver
exec bash "$root/tests/robustness/memcheck.sh" "$build/app/orvanta" "$build/tools/dialprobe/dialprobe"
