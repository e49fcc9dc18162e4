# One desktop session shared by the real-window tests of a window manager: started once (a CTest
# fixture's set-up), joined by each test in turn (tests/system/lib.sh, sys_start_display, when
# ORVANTA_DESKTOP names the session's folder), stopped once at the end. Starting a window manager
# costs more than most of the tests that run under it.
#
# usage: session.sh start|stop FOLDER
#   start  a private session bus, X server and the window manager named by ORVANTA_WM; FOLDER
#          gets the session's logs, its home and runtime folders, session.env (what a test needs
#          to join it) and session.pids (the process groups to end)
#   stop   ends the session's process groups and removes FOLDER; fails, keeping FOLDER, when the
#          window manager had ended before

source "$(dirname "$0")/lib.sh"
readonly ACTION=$1 FOLDER=$2

# end_session: ends the process groups of the session recorded in FOLDER, if any; the last
# started first.
end_session() {
    [[ -s $FOLDER/session.pids ]] || return 0
    local -a pids
    local i
    mapfile -t pids <"$FOLDER/session.pids"
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill -TERM -- "-${pids[i]}" 2>/dev/null || kill -TERM "${pids[i]}" 2>/dev/null || true
    done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        for _ in 1 2 3 4 5 6 7 8 9 10; do sys_alive "${pids[i]}" || break; sleep 0.1; done
        kill -KILL -- "-${pids[i]}" 2>/dev/null || kill -KILL "${pids[i]}" 2>/dev/null || true
    done
    rm -f "$FOLDER/session.pids"
}

case $ACTION in
    start)
        sys_begin "session-${ORVANTA_WM:-openbox}" 120
        # A session left by an earlier start (a run cut short, or a start repeated by
        # `ctest --repeat`, which repeats a fixture's set-up on its own) is ended first.
        end_session
        desktop_forget "$FOLDER"
        rm -rf "$FOLDER"
        mkdir -p "$FOLDER"
        # The session's files outlive this script: they are its own, kept in FOLDER.
        rm -rf "$SYS_WORK"
        SYS_WORK=$FOLDER
        export ORVANTA_SYSTEST_KEEP=1
        export HOME=$FOLDER/home XDG_RUNTIME_DIR=$FOLDER/runtime XDG_CONFIG_HOME=$FOLDER/config
        export XDG_CACHE_HOME=$FOLDER/cache XDG_DATA_HOME=$FOLDER/data
        mkdir -m 700 "$XDG_RUNTIME_DIR"
        mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
        sys_start_display
        sys_desk_stop
        {
            printf 'export %s=%q\n' DISPLAY "$DISPLAY" DBUS_SESSION_BUS_ADDRESS "$DBUS_SESSION_BUS_ADDRESS" \
                SYS_SESSION_WM "$SYS_WM"
            [[ -n ${XAUTHORITY:-} ]] && printf 'export %s=%q\n' XAUTHORITY "$XAUTHORITY"
            [[ -n ${SWAYSOCK:-} ]] && printf 'export %s=%q\n' SWAYSOCK "$SWAYSOCK"
            [[ -n ${WAYLAND_DISPLAY:-} ]] && printf 'export %s=%q\n' WAYLAND_DISPLAY "$WAYLAND_DISPLAY" \
                XDG_SESSION_TYPE "$XDG_SESSION_TYPE"
            printf 'SYS_SESSION_WM_PID=%q\n' "$SYS_WM_PID"
        } >"$FOLDER/session.env"
        printf '%s\n' "${SYS_PIDS[@]}" >"$FOLDER/session.pids"
        # Left running for the tests; session.sh stop ends them.
        SYS_PIDS=()
        sys_log "session of $(desktop_label "$SYS_WM") on $DISPLAY"
        ;;
    stop)
        SYS_NAME=session-stop
        # A window manager that ended before the session did failed the tests after it: its log
        # says why, and stays for a look.
        wm_pid=$(sed -n 's/^SYS_SESSION_WM_PID=//p' "$FOLDER/session.env" 2>/dev/null || true)
        if [[ -n $wm_pid ]] && ! sys_alive "$wm_pid"; then
            for log in "$FOLDER"/*.log; do
                [[ -s $log ]] && sys_log "the end of $log:" && tail -n 20 "$log"
            done
            end_session
            sys_clear_stale_x_sockets
            sys_die "the window manager of the session ended before the session; its logs are kept in $FOLDER"
        fi
        end_session
        sys_clear_stale_x_sockets
        desktop_forget "$FOLDER"
        rm -rf "$FOLDER"
        ;;
    *)
        sys_die "usage: session.sh start|stop FOLDER"
        ;;
esac
