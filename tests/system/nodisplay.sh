# Without any display the clock says so in one line on stderr and exits with code 1, without
# crashing or dumping core.
#
# usage: nodisplay.sh ORVANTA DIALPROBE

source "$(dirname "$0")/lib.sh"
readonly CLOCK=$1
sys_begin nodisplay 30

rc=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANG=C \
    timeout -k 2 10 "$CLOCK" >"$SYS_WORK/clock.stdout" 2>"$SYS_WORK/clock.stderr" || rc=$?
lines=$(awk 'END { print NR }' "$SYS_WORK/clock.stderr")
case $rc in
    1) sys_pass "exit code 1" ;;
    124 | 137) sys_fail "still running 10 s later" ;;
    *) sys_fail "exit code $rc, expected 1" ;;
esac
if [[ $lines == 1 ]] && grep -q '[^[:space:]]' "$SYS_WORK/clock.stderr"; then
    sys_pass "one line on stderr: $(cat "$SYS_WORK/clock.stderr")"
else
    sys_fail "expected one line on stderr, got $lines"
fi
