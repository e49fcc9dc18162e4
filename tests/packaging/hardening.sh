# The program is built hardened as Debian builds its own: position-independent, full RELRO with
# BIND_NOW, a non-executable stack, the stack protector, and _FORTIFY_SOURCE's checked libc calls
# (where cmake/Hardening.cmake applies it: optimised builds without sanitizers), all read from the
# binary.
#
# usage: hardening.sh ORVANTA FORTIFIED

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/pkglib.sh"
readonly CLOCK=$1 FORTIFIED=$2
sys_begin hardening 30
command -v readelf >/dev/null || sys_die "readelf is not installed (package binutils)"

pkg_check_hardening "$CLOCK" "$FORTIFIED"
