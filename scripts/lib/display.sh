# A virtual display, as scripts/run-clock, bench/run-bench and the real-window tests
# (tests/system/lib.sh) start one: Xvfb on a display number of its own choosing, known to be ready
# when it says which number it took.

# display_xvfb LOG [XVFB_OPTION...]: starts Xvfb (DISPLAY_SIZE pixels, 1280x1024 when unset; 24
# bits, no TCP) in a process group of its own, its output in LOG, and waits until it takes
# connections. Sets and exports DISPLAY, and sets DISPLAY_PID to its process. Fails, with nothing
# left running, when it did not start within 15 s.
display_xvfb() {
    local log=$1 fifo number=""
    shift
    # Xvfb writes the number to the pipe once it listens; reading it is waiting for that, and an
    # Xvfb that dies first closes the pipe instead.
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/orvanta-display.XXXXXX")
    mkfifo -m 600 "$fifo" || return 1
    setsid Xvfb -displayfd 3 -screen 0 "${DISPLAY_SIZE:-1280x1024}x24" -nolisten tcp "$@" 3>"$fifo" >"$log" 2>&1 &
    DISPLAY_PID=$!
    IFS= read -r -t 15 number <"$fifo" || true
    rm -f "$fifo"
    if [[ ! $number =~ ^[0-9]+$ ]]; then
        kill -KILL -- "-$DISPLAY_PID" 2>/dev/null || true
        return 1
    fi
    export DISPLAY=:$number
}

# display_wm_ready SECONDS: waits until a window manager has announced itself on DISPLAY and set
# the work area, one of the last steps of its start-up (openbox, the one run-clock and the
# benchmark start, does it just before it takes windows). Fails when that has not happened in time.
display_wm_ready() {
    # xprop -spy prints the root's properties now and again at each change (a line at a time only
    # when told so, as its output is a pipe); the work area's first value ends the wait. All of
    # them, for a property named before the window manager made its name would end xprop at once.
    local spy line ready=1
    exec {spy}< <(exec stdbuf -oL xprop -root -spy 2>/dev/null)
    local spy_pid=$!
    while IFS= read -r -t "$1" -u "$spy" line; do
        [[ $line == '_NET_WORKAREA(CARDINAL) = '* ]] && { ready=0; break; }
    done
    kill "$spy_pid" 2>/dev/null || true
    exec {spy}<&-
    ((ready == 0)) && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
