# Every way a user or the system ends the clock gives exit code 0 at once, with nothing shown:
# the three termination signals, Alt+F4 and the window manager's close request (the title bar's
# close button sends the same); and a termination signal while the window is minimized, its ticks
# running on a thread of their own.
#
# usage: exit.sh ORVANTA DIALPROBE

source "$(dirname "$0")/lib.sh"
readonly CLOCK=$1
sys_begin exit 80
sys_start_display

# case name | how to end it
readonly CASES=(
    "SIGTERM|kill -TERM \$SYS_CLOCK_PID"
    "SIGTERM while minimized|minimize \$id && kill -TERM \$SYS_CLOCK_PID"
    "SIGHUP|kill -HUP \$SYS_CLOCK_PID"
    "SIGINT|kill -INT \$SYS_CLOCK_PID"
    "Alt+F4|desktop_close_key \$id"
    "close request|desktop_close_request \$id"
)

# minimize ID: minimizes the clock's window and waits until the window manager has and, where that
# unmapped the window, until the clock's ticks have left its event loop for their own thread. A
# window manager that keeps an iconified window mapped (mutter) leaves it exposed to Qt, and the
# ticks on the event loop.
minimize() {
    xdotool windowminimize "$1"
    desk wait-wm-state "$1" Iconic 20 || { sys_fail "$name: the window was not minimized within 20 s"; return 0; }
    if sys_viewable "$1"; then
        sys_log "$name: $SYS_WM keeps the iconified window mapped"
    elif ! sys_wait_hidden_ticks 5; then
        sys_fail "$name: the ticks did not leave the event loop within 5 s of minimizing"
    fi
}

for case in "${CASES[@]}"; do
    name=${case%%|*} action=${case#*|}
    if [[ $name == *minimized* ]] && ! desktop_iconifies; then
        sys_log "skipped: $name: $SYS_WM does not minimize windows"
        continue
    fi
    sys_start_clock_at "2026-03-14 10:10:40" "$CLOCK"
    if ! id=$(sys_wait_window '^Zovodivazora Orvanta$' 10); then
        sys_fail "$name: the clock window did not appear"
        sys_stop_clock
        continue
    fi
    # Running, not starting: framed, and its hands drawn.
    sys_wait_framed "$id" 5 || sys_log "$name: the window manager did not frame the clock within 5 s"
    desk wait-pixels "$id" "$SYS_WORK/running.png" 3 dial:60 40 0 0 0 255 255 0 ||
        sys_fail "$name: no hands drawn within 3 s of showing"
    eval "$action"
    sys_wait_clock_exit 3
    others=$(sys_windows '.' | grep -vx "$id" || true)
    if [[ -z $SYS_CLOCK_RC ]]; then
        sys_fail "$name: the clock still runs 3 s later (active window: $(desk_print active), focus: $(desk_print focus), the clock's: $id)${others:+; windows open: $(for w in $others; do sys_caption "$w"; done | paste -sd ,)}"
        sys_shot "$id" "${name// /-}" >/dev/null || true
        sys_stop_clock
    elif [[ $SYS_CLOCK_RC != 0 ]]; then
        sys_fail "$name: exit code $SYS_CLOCK_RC, expected 0"
    else
        sys_pass "$name: exit code 0"
    fi
    if [[ -s $SYS_WORK/clock.stderr ]]; then
        sys_fail "$name: the clock wrote to stderr: $(head -c 300 "$SYS_WORK/clock.stderr")"
    fi
done
