# weston, headless, for the tests that run under it outside the desktop matrix, sourced after
# lib.sh: it draws into memory, has no input devices at all, and starts XWayland on the first free
# X display. Its X window manager reports no _NET_FRAME_EXTENTS and draws an invisible shadow of
# 32 pixels all round its frames; moving XWayland's pointer with XWarpPointer (xdotool mousemove)
# crashes it, so these tests work the clock through the accessibility bus and move no pointer.

WESTON_X_DISPLAY="" # XWayland's display, once weston is up

# weston_start: weston on a Wayland socket of the test's own (WAYLAND_DISPLAY is set to it), and
# the desk driver on its XWayland display; DISPLAY is left as it was, for each test to set for the
# clock.
weston_start() {
    local tool socket=orvanta-weston log=$SYS_WORK/weston.log pid end
    for tool in weston Xwayland; do
        command -v "$tool" >/dev/null || sys_die "$tool is not installed (scripts/run-tests installs it)"
    done
    sys_clear_stale_x_sockets
    # sys_begin made XDG_RUNTIME_DIR private (0700), as weston wants it.
    sys_spawn "$SYS_WORK/weston.stdout" weston --backend=headless-backend.so --xwayland \
        --socket="$socket" --idle-time=0 --width=1280 --height=1024 --log="$log"
    pid=$SYS_SPAWNED
    SYS_WM=weston SYS_WM_PID=$pid
    end=$(sys_deadline 20)
    until [[ -S $XDG_RUNTIME_DIR/$socket ]] && grep -q 'xserver listening on display' "$log" 2>/dev/null; do
        sys_alive "$pid" && sys_before "$end" || sys_die "weston did not start (see $log)"
        sleep 0.05
    done
    WESTON_X_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" | head -1)
    export WAYLAND_DISPLAY=$socket XDG_SESSION_TYPE=wayland
    unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP
    sys_bus_environment WAYLAND_DISPLAY XDG_SESSION_TYPE
    # weston starts XWayland when the first X client connects, and the driver is that client.
    DISPLAY=$WESTON_X_DISPLAY sys_desk_start || sys_die "cannot reach XWayland on $WESTON_X_DISPLAY (see $log)"
    desk wait-managed 20 || sys_die "weston's X window manager did not take windows within 20 s (see $log)"
}
