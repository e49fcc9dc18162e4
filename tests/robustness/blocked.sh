# Termination signals end the clock whatever holds it up. While its start is blocked (TZ names a
# fifo nobody writes to, whose open glibc waits in) SIGTERM, SIGINT and SIGHUP end it at once with
# exit code 0. Once it runs, a clean exit that cannot finish (its X server stopped answering) ends
# with code 0 within the clock's grace of 5 s, and at once on a second signal.
#
# usage: blocked.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/robust.sh"
readonly CLOCK=$1
sys_begin blocked 90
sys_start_display

# check NAME: what the clock's end must be, once sys_wait_clock_exit has waited for it.
check() {
    case $SYS_CLOCK_RC in
        0) sys_pass "$1: exit code 0" ;;
        "") sys_fail "$1: the clock still runs"; sys_stop_clock ;;
        *) sys_fail "$1: exit code $SYS_CLOCK_RC, expected 0" ;;
    esac
    [[ -s $SYS_WORK/clock.stderr ]] && sys_fail "$1: the clock wrote to stderr: $(head -c 300 "$SYS_WORK/clock.stderr")"
    return 0
}

zone=$SYS_WORK/zone
mkfifo "$zone"
for signal in TERM INT HUP; do
    name="SIG$signal while the time zone is read from a fifo"
    sys_start_clock "TZ=:$zone" "$CLOCK"
    if ! rob_wait_fifo_open "$SYS_CLOCK_PID" 10; then
        sys_fail "$name: the clock is not held opening the fifo within 10 s"
        sys_stop_clock
        continue
    fi
    kill "-$signal" "$SYS_CLOCK_PID"
    sys_wait_clock_exit 1
    check "$name (1 s allowed)"
done

# signals | seconds allowed
readonly STOPPED_SERVER=(
    "TERM|10"
    "TERM TERM|2"
)
xvfb=$(rob_xvfb_pid) || sys_die "the X server's process is not found"
for case in "${STOPPED_SERVER[@]}"; do
    IFS='|' read -r signals allowed <<<"$case"
    name="SIG${signals// /, SIG} while the X server does not answer"
    sys_start_clock "$CLOCK"
    if ! id=$(sys_wait_window '^Zovodivazora Orvanta$' 10 own) ||
        ! desk wait-pixels "$id" "$SYS_WORK/running.png" 5 dial:60 40 0 0 0 255 255 0; then
        sys_fail "$name: the clock is not running (window shown, hands drawn) within 15 s"
        sys_stop_clock
        continue
    fi
    kill -STOP "$xvfb"
    t0=$(sys_now)
    for signal in $signals; do
        rob_wait_signal_taken "$SYS_CLOCK_PID" "$(kill -l "$signal")" 2 ||
            sys_fail "$name: the clock has not taken the signal before within 2 s"
        kill "-$signal" "$SYS_CLOCK_PID"
    done
    sys_wait_clock_exit "$allowed"
    took=$(sys_elapsed "$t0")
    kill -CONT "$xvfb"
    check "$name (ended after $took s, $allowed s allowed)"
done
