# In a Wayland session (weston, headless, with Xwayland) the clock takes Qt's X11 platform through
# Xwayland whenever DISPLAY is set, although Qt's Wayland plugin is installed and Qt alone would
# choose it there; a QT_QPA_PLATFORM the user sets still wins, and without an X display Qt
# chooses. On Wayland the window's app id is the desktop entry's id.
#
# usage: wayland.sh ORVANTA APP_ID

source "$(dirname "$0")/../system/lib.sh"
readonly CLOCK=$1 APP_ID=$2
readonly CAPTION='^Zovodivazora Orvanta$'
sys_begin wayland 100
for tool in weston Xwayland; do
    command -v "$tool" >/dev/null || sys_die "$tool is not installed (scripts/run-tests installs it)"
done
compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null ||
    sys_die "Qt's Wayland platform plugin is not installed (package qt6-wayland)"

# The session: weston draws into memory and starts Xwayland on the first free X display.
# sys_begin made XDG_RUNTIME_DIR private (0700), as weston wants it.
weston --backend=headless-backend.so --xwayland --socket=orvanta-wayland --idle-time=0 \
    --log="$SYS_WORK/weston.log" >"$SYS_WORK/weston.stdout" 2>&1 &
SYS_PIDS+=($!)
end=$(sys_deadline 20)
until [[ -S $XDG_RUNTIME_DIR/orvanta-wayland ]] && grep -q 'xserver listening on display' "$SYS_WORK/weston.log" 2>/dev/null; do
    sys_before "$end" || sys_die "weston did not start (see $SYS_WORK/weston.log)"
    sleep 0.1
done
X_DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$SYS_WORK/weston.log" | head -1)
export WAYLAND_DISPLAY=orvanta-wayland XDG_SESSION_TYPE=wayland
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP
sys_log "weston on $WAYLAND_DISPLAY, Xwayland on $X_DISPLAY"
# The desk driver reads the Xwayland display; the clock's own DISPLAY is set case by case.
DISPLAY=$X_DISPLAY sys_desk_start || sys_die "cannot reach Xwayland on $X_DISPLAY"
unset DISPLAY

# Which platform plugin the running clock loaded: xcb, wayland or nothing yet.
loaded_platform() {
    local maps
    maps=$(<"/proc/$SYS_CLOCK_PID/maps") 2>/dev/null || true
    if [[ $maps == */platforms/libqxcb.so* ]]; then echo xcb
    elif [[ $maps == */platforms/libqwayland-* ]]; then echo wayland
    fi
}

# The clock's window on the Xwayland display, within SECONDS.
x_window() { sys_wait_window "$CAPTION" "$1" own; }

# A Wayland client logs its requests with WAYLAND_DEBUG; the toplevel's title shows the window.
wayland_request() {
    grep -o "xdg_toplevel@[0-9]*\.$1(\"[^\"]*\")" "$SYS_WORK/clock.stderr" | head -1 | sed 's/.*("\(.*\)")/\1/' || true
}

# run_case NAME DISPLAY_VALUE QT_QPA_PLATFORM_VALUE EXPECTED: a value of "-" leaves the variable
# unset; EXPECTED is the platform the clock must end up on.
run_case() {
    local name=$1 display=$2 platform=$3 expected=$4
    if [[ $display == - ]]; then unset DISPLAY; else export DISPLAY=$display; fi
    if [[ $platform == - ]]; then unset QT_QPA_PLATFORM; else export QT_QPA_PLATFORM=$platform; fi
    sys_start_clock WAYLAND_DEBUG=1 "$CLOCK"
    unset DISPLAY QT_QPA_PLATFORM

    # The clock is up once its window shows: on Xwayland, or as a Wayland toplevel with a title.
    local window="" got
    if [[ $expected == xcb ]]; then
        window=$(x_window 15) || true
    else
        sys_wait_lines "$SYS_WORK/clock.stderr" '.set_title(' 1 15 || true
    fi
    got=$(loaded_platform)
    if [[ $got != "$expected" ]]; then
        sys_fail "$name: platform '${got:-none}', expected $expected"
        sys_stop_clock
        return 0
    fi
    sys_pass "$name: Qt's $got platform"

    if [[ $expected == xcb ]]; then
        if [[ -n $window ]]; then
            local cls
            cls=$(desk_print class "$window" || true)
            [[ $cls == "orvanta orvanta" ]] && sys_pass "$name: window on Xwayland, WM_CLASS $cls" ||
                sys_fail "$name: window on Xwayland with WM_CLASS $cls"
        else
            sys_fail "$name: no window captioned '$CAPTION' on Xwayland"
        fi
    else
        local title app_id
        title=$(wayland_request set_title)
        app_id=$(wayland_request set_app_id)
        [[ $title == "Zovodivazora Orvanta" ]] && sys_pass "$name: Wayland toplevel '$title'" ||
            sys_fail "$name: no Wayland toplevel with the caption"
        [[ $app_id == "$APP_ID" ]] && sys_pass "$name: app id $app_id" ||
            sys_fail "$name: app id '$app_id', desktop entry $APP_ID"
        # Qt runs one platform: a clock on Wayland has no window on Xwayland, now or later.
        if [[ $display != - && -n $display ]] && x_window 0 >/dev/null; then
            sys_fail "$name: a window on Xwayland too"
        fi
    fi
    sys_alive "$SYS_CLOCK_PID" && sys_pass "$name: still running" ||
        sys_fail "$name: exited (see $SYS_WORK/clock.stderr)"
    sys_stop_clock
}

run_case "X display set" "$X_DISPLAY" - xcb
run_case "QT_QPA_PLATFORM empty" "$X_DISPLAY" "" xcb
run_case "QT_QPA_PLATFORM=wayland" "$X_DISPLAY" wayland wayland
run_case "no X display" - - wayland
run_case "DISPLAY empty" "" - wayland
