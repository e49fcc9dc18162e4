# Failures around the running clock. The X server going away (crash, log-out) ends the program at
# once with one line on stderr and a failure exit code, never with a signal or a core dump, also
# while an error box runs its own event loop. The termination signals end it with code 0 while an
# error box is open too. (A failing tick with its box, and a failing start-up, are in
# tests/system/fault_tick.sh and fault_startup.sh; the signals on a plain running clock in
# tests/system/exit.sh.)
#
# usage: failures.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/robust.sh"
readonly CLOCK=$1
sys_begin failures 120

readonly TICK_FAILURE="Erreur de création de contexte périphérique fenêtre"

# start NAME [VAR=value ...]: the clock running, and the error box up when the tick is made to fail.
start() {
    local name=$1
    shift
    local program=$CLOCK
    [[ " $* " == *" ORVANTA_TEST_FAULT="* ]] && program=${ORVANTA_FAULTY_CLOCK:?the failing clock, which CTest names}
    sys_start_clock_at "@2026-03-14 10:08:40" "$@" "$program"
    local id
    id=$(sys_wait_window '^Zovodivazora Orvanta$' 10) || { sys_fail "$name: no clock window within 10 s"; return 1; }
    # Running, not starting: the hands drawn, or the error box of a failing tick up and the next
    # failure sent to stderr while it is open.
    if [[ " $* " == *" ORVANTA_TEST_FAULT=tick "* ]]; then
        sys_wait_window '^VUDIDO Orvanta$' 10 >/dev/null || { sys_fail "$name: no error box within 10 s"; return 1; }
        sys_wait_lines "$SYS_WORK/clock.stderr" "$TICK_FAILURE" 1 3 ||
            { sys_fail "$name: no tick failure on stderr within 3 s of the box"; return 1; }
    else
        desk wait-pixels "$id" "$SYS_WORK/running.png" 3 dial:60 40 0 0 0 255 255 0 ||
            { sys_fail "$name: no hands drawn within 3 s"; return 1; }
    fi
}

# Lines of the clock's stderr other than the tick failures an open box sends there.
other_stderr() { grep -vF "$TICK_FAILURE" "$SYS_WORK/clock.stderr" || true; }

# name | clock environment
readonly DISPLAY_LOST=(
    "X server killed under a running clock|"
    "X server killed while an error box is open|ORVANTA_TEST_FAULT=tick"
)
for case in "${DISPLAY_LOST[@]}"; do
    IFS='|' read -r name env <<<"$case"
    sys_start_display
    # shellcheck disable=SC2086
    if ! start "$name" $env; then
        sys_stop_clock
        continue
    fi
    xvfb=$(rob_xvfb_pid) || sys_die "$name: the X server's process is not found"
    disown "$xvfb" 2>/dev/null || true # no "Killed" notice from the shell
    kill -KILL "$xvfb"
    t0=$(sys_now)
    sys_wait_clock_exit 3
    took=$(sys_elapsed "$t0")
    lines=$(other_stderr | awk 'END { print NR }')
    case $SYS_CLOCK_RC in
        "") sys_fail "$name: the clock still runs 3 s later"; sys_stop_clock ;;
        0) sys_fail "$name: exit code 0 after losing the display, expected a failure code" ;;
        134 | 139) sys_fail "$name: exit code $SYS_CLOCK_RC: the clock crashed (abort or segmentation fault)" ;;
        *) if ((SYS_CLOCK_RC > 128)); then
               sys_fail "$name: the clock was ended by signal $((SYS_CLOCK_RC - 128))"
           else
               sys_pass "$name: exit code $SYS_CLOCK_RC after $took s"
           fi ;;
    esac
    if [[ $lines == 1 ]]; then
        sys_pass "$name: one line on stderr: $(other_stderr)"
    else
        sys_fail "$name: $lines lines on stderr, expected one: $(other_stderr | head -c 600)"
    fi
done

# A termination signal while the error box runs its own event loop.
sys_start_display
for signal in TERM HUP INT; do
    name="SIG$signal while an error box is open"
    if ! start "$name" ORVANTA_TEST_FAULT=tick; then
        sys_stop_clock
        continue
    fi
    kill "-$signal" "$SYS_CLOCK_PID"
    sys_wait_clock_exit 3
    case $SYS_CLOCK_RC in
        0) sys_pass "$name: exit code 0" ;;
        "") sys_fail "$name: the clock still runs 3 s later; windows: $(for w in $(sys_windows .); do sys_caption "$w"; done | paste -sd ,)"; sys_stop_clock ;;
        *) sys_fail "$name: exit code $SYS_CLOCK_RC, expected 0" ;;
    esac
    [[ -z $(other_stderr) ]] || sys_fail "$name: the clock wrote to stderr: $(other_stderr | head -c 600)"
    for box in $(sys_windows '^VUDIDO Orvanta$'); do
        sys_wait_gone "$box" 3 || { sys_fail "$name: the error box is still shown 3 s after the signal"; break; }
    done
done
