#!/usr/bin/env bash
# Two simulated days of the clock in 48 real minutes (x60), across two midnights and the end of
# February: one date write per simulated minute, flat resident memory, nothing on stderr. Too long
# for CI, which runs an hour-long version of the same test (tests/robustness/soak.sh).
#
# usage: tools/soak/soak.sh [BUILD_DIR]
# BUILD_DIR is a build with BUILD_TESTING=ON, which holds the clock with the test hooks (default:
# build-tests, as scripts/run-tests makes it, or `cmake --preset tests && cmake --build --preset tests`).
# The environment can override ORVANTA_SOAK_FROM, ORVANTA_SOAK_MINUTES, ORVANTA_SOAK_RATE and
# ORVANTA_SOAK_RSS_KIB (see tests/robustness/soak.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$root/build-tests}" && pwd)
export ORVANTA_SOAK_FROM=${ORVANTA_SOAK_FROM:-2026-02-27 12:00:00}
export ORVANTA_SOAK_MINUTES=${ORVANTA_SOAK_MINUTES:-2880}
export ORVANTA_SOAK_RSS_KIB=${ORVANTA_SOAK_RSS_KIB:-2048}
export ORVANTA_DESKDRIVER=$build/tools/deskdriver/deskdriver
exec bash "$root/tests/robustness/soak.sh" "$build/app/orvanta" "$build/tools/dialprobe/dialprobe"
