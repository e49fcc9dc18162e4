# Harness for the tests that run the real program as a user would: a private X display with a
# window manager, the clock started under a fixed time, windows found by caption, screenshots read
# pixel by pixel. Sourced by each test script; every helper that waits has its own time limit and
# everything started here is killed when the script ends, however it ends. Set ORVANTA_SYSTEST_KEEP
# to keep the screenshots of a passing run too.

set -euo pipefail

SYS_PIDS=()       # processes started in the background, killed on exit
SYS_WORK=""       # scratch folder: logs and screenshots, kept when the test fails
SYS_FAILURES=0
SYS_ARGS=("$@") # the test script's arguments, to run it again under a deadline
SYS_CLOCK_PID=""
SYS_CLOCK_RC=""
SYS_WM=""         # the window manager of the display (see desktops.sh)
SYS_DIALPROBE=${SYS_ARGS[1]:-} # the dial probe, the second argument of the tests that need one

source "$(dirname "${BASH_SOURCE[0]}")/desktops.sh"

sys_log() { printf '%s\n' "$*" >&2; }

# A check that failed: reported, counted, and the test goes on so one run shows every fault.
sys_fail() {
    SYS_FAILURES=$((SYS_FAILURES + 1))
    printf 'FAIL: %s\n' "$*" >&2
}

# The harness itself cannot go on.
sys_die() {
    SYS_FAILURES=$((SYS_FAILURES + 1))
    printf 'ERROR: %s\n' "$*" >&2
    exit 1
}

sys_pass() { printf 'ok: %s\n' "$*"; }

# Whether the process runs: it exists and has not exited (an exited child that has not been
# reaped yet still answers kill -0).
sys_alive() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [[ ${stat%% *} != Z ]]
}

sys_end() {
    local rc=$?
    trap - EXIT INT TERM HUP
    # Last started first: the clock goes before its window manager and display.
    # Window managers, X servers and the session bus run in process groups of their own (see
    # sys_spawn): the whole group goes, with whatever they started (XWayland, bus services).
    local i pid
    for ((i = ${#SYS_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${SYS_PIDS[i]}
        kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || continue
        for _ in 1 2 3 4 5 6 7 8 9 10; do sys_alive "$pid" || break; sleep 0.1; done
        kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [[ $rc -ne 0 || $SYS_FAILURES -ne 0 ]]; then
        if ((SYS_FAILURES)); then
            sys_log "$SYS_NAME: $SYS_FAILURES failed check(s); logs and screenshots kept in $SYS_WORK"
        else
            sys_log "$SYS_NAME: stopped by a failing command (exit code $rc); logs and screenshots kept in $SYS_WORK"
        fi
        local f
        for f in "$SYS_WORK"/*.png; do [[ -e $f ]] && sys_log "  screenshot: $f"; done
        for f in "$SYS_WORK"/*.stderr; do
            [[ -s $f ]] && { sys_log "  $f:"; sed 's/^/    /' "$f" >&2; }
        done
        exit 1
    fi
    if [[ -n ${ORVANTA_SYSTEST_KEEP:-} ]]; then
        printf '%s: all checks passed; logs and screenshots kept in %s\n' "$SYS_NAME" "$SYS_WORK"
    else
        rm -rf "$SYS_WORK"
        printf '%s: all checks passed\n' "$SYS_NAME"
    fi
    exit 0
}

# sys_begin NAME DEADLINE_SECONDS: runs the rest of the script under `timeout`, so it can never
# outlive its deadline even if a helper blocks; then the scratch folder and the clean-up trap.
sys_begin() {
    if [[ -z ${SYS_DEADLINE_SET:-} ]]; then
        SYS_DEADLINE_SET=1 exec timeout -k 10 "$2" bash "$0" "${SYS_ARGS[@]}"
    fi
    SYS_NAME=$1
    SYS_WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-$1.XXXXXX")
    trap sys_end EXIT
    # shellcheck disable=SC2064 # the deadline is meant to be expanded now
    trap "sys_die 'stopped by a signal (deadline of $2 s reached, or interrupted)'" INT TERM HUP
    local tool
    for tool in Xvfb xdotool xprop xwininfo xclock import convert identify od; do
        command -v "$tool" >/dev/null || sys_die "$tool is not installed (scripts/run-tests installs it)"
    done
    # Own runtime and settings folders: no warning about a missing runtime folder, and no user
    # configuration (window manager key bindings, Qt settings) can change what the tests see.
    export XDG_RUNTIME_DIR=$SYS_WORK/runtime XDG_CONFIG_HOME=$SYS_WORK/config
    export XDG_CACHE_HOME=$SYS_WORK/cache XDG_DATA_HOME=$SYS_WORK/data
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM LANGUAGE SESSION_MANAGER
    local locale_var
    for locale_var in $(compgen -e | grep '^LC_' || true); do unset "$locale_var"; done
}

# Monotonic seconds with milliseconds, for deadlines.
sys_now() { awk '{ print $1 }' /proc/uptime; }
sys_before() { awk -v now="$(sys_now)" -v end="$1" 'BEGIN { exit !(now < end) }'; }
sys_deadline() { awk -v now="$(sys_now)" -v s="$1" 'BEGIN { printf "%.2f", now + s }'; }

# A private X server on the first free display number (the server picks it and reports it), and
# the window manager named by ORVANTA_WM (openbox by default; see desktops.sh). Other X servers
# come and go on this machine; a display that turns out unusable is dropped and another one
# started. A Wayland session brings its own X server (XWayland) instead.
sys_start_display() {
    SYS_WM=${ORVANTA_WM:-openbox}
    sys_start_bus
    desktop_label "$SYS_WM" >/dev/null || sys_die "unknown window manager ORVANTA_WM=$SYS_WM"
    local tool attempt
    for tool in $(desktop_commands "$SYS_WM"); do
        command -v "$tool" >/dev/null || sys_die "$tool is not installed (scripts/run-tests installs it)"
    done
    for attempt in 1 2 3; do
        if desktop_is_wayland "$SYS_WM"; then
            sys_try_wayland "$attempt" && return 0
        else
            sys_try_display "$attempt" && return 0
        fi
        sys_log "display attempt $attempt failed, trying another one"
    done
    sys_die "no usable display with $SYS_WM (see the logs in $SYS_WORK)"
}

# A private session bus, as a desktop session has: the window managers of GNOME, KDE and MATE need
# one, and without it every program that looks for one would start a bus of its own that outlives
# the test.
sys_start_bus() {
    command -v dbus-daemon >/dev/null || sys_die "dbus-daemon is not installed (scripts/run-tests installs it)"
    local address="unix:path=$XDG_RUNTIME_DIR/bus" end
    sys_spawn "$SYS_WORK/bus.log" dbus-daemon --session --nofork --nopidfile --address="$address"
    end=$(sys_deadline 10)
    until [[ -S $XDG_RUNTIME_DIR/bus ]]; do
        sys_before "$end" || sys_die "the session bus did not start (see $SYS_WORK/bus.log)"
        sleep 0.02
    done
    export DBUS_SESSION_BUS_ADDRESS=$address
}

# sys_bus_environment VAR...: services the session bus starts from now on (KDE's global shortcuts,
# the accessibility bus) get these variables, the display among them, as in a desktop session.
sys_bus_environment() {
    dbus-update-activation-environment "$@" >>"$SYS_WORK/bus.log" 2>&1 ||
        sys_log "could not pass $* to the session bus's services"
}

# sys_spawn LOG COMMAND...: starts COMMAND in the background in a process group of its own, its
# output in LOG, to be ended with everything it starts when the test ends; sets SYS_SPAWNED to its
# process id.
sys_spawn() {
    local log=$1
    shift
    setsid "$@" >"$log" 2>&1 &
    SYS_SPAWNED=$!
    SYS_PIDS+=("$SYS_SPAWNED")
}

sys_try_display() {
    local numfile=$SYS_WORK/display-number-$1 xvfb wm end
    : >"$numfile"
    exec 3>"$numfile"
    sys_spawn "$SYS_WORK/xvfb-$1.log" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp
    exec 3>&-
    xvfb=$SYS_SPAWNED
    end=$(sys_deadline 15)
    while [[ ! -s $numfile ]]; do
        sys_alive "$xvfb" && sys_before "$end" || return 1
        sleep 0.05
    done
    DISPLAY=":$(tr -dc 0-9 <"$numfile")"
    export DISPLAY
    sys_bus_environment DISPLAY
    desktop_launch "$SYS_WM" "$SYS_WORK/$SYS_WM-$1.log"
    wm=$SYS_SPAWNED
    if ! desktop_wait_managed "$wm" 30; then
        kill -- "-$wm" "-$xvfb" 2>/dev/null || true
        return 1
    fi
}

# GNOME on Wayland: mutter draws into memory and starts XWayland itself, on a display number of
# its choosing, with an authority file of its own in the runtime folder.
sys_try_wayland() {
    local log=$SYS_WORK/$SYS_WM-$1.log pid end number auth
    WAYLAND_DISPLAY=orvanta-wayland-$1
    sys_spawn "$log" mutter --wayland --headless --virtual-monitor 1280x1024 \
        --wayland-display="$WAYLAND_DISPLAY"
    pid=$SYS_SPAWNED
    end=$(sys_deadline 30)
    until number=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$log" | head -1) && [[ -n $number ]]; do
        sys_alive "$pid" && sys_before "$end" || return 1
        sleep 0.05
    done
    until auth=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -1) && [[ -n $auth ]]; do
        sys_alive "$pid" && sys_before "$end" || return 1
        sleep 0.05
    done
    # As in a desktop session, both displays are set; the clock chooses X11 through XWayland.
    export WAYLAND_DISPLAY DISPLAY=$number XAUTHORITY=$auth XDG_SESSION_TYPE=wayland
    sys_bus_environment DISPLAY XAUTHORITY WAYLAND_DISPLAY XDG_SESSION_TYPE
    desktop_wait_managed "$pid" 30 || { kill -- "-$pid" 2>/dev/null || true; return 1; }
}

# The preload library that fakes the wall clock.
sys_faketime_lib() {
    local lib
    for lib in /usr/lib/*/faketime/libfaketimeMT.so.1 /usr/lib/faketime/libfaketimeMT.so.1; do
        [[ -e $lib ]] && { echo "$lib"; return 0; }
    done
    sys_die "libfaketimeMT.so.1 not found (package libfaketime)"
}

SYS_FONTS_CONF=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/fonts.conf

# sys_start_clock [VAR=value ...] BINARY [ARGS ...]: starts the clock in the background with
# LANG=C, TZ=UTC and the fonts of fonts.conf unless given otherwise; its stderr goes to
# $SYS_WORK/clock.stderr.
sys_start_clock() {
    SYS_CLOCK_RC=""
    env LANG=C TZ=UTC FONTCONFIG_FILE="$SYS_FONTS_CONF" "$@" >"$SYS_WORK/clock.stdout" 2>"$SYS_WORK/clock.stderr" &
    SYS_CLOCK_PID=$!
    SYS_PIDS+=("$SYS_CLOCK_PID")
}

# sys_start_clock_at TIME [VAR=value ...] BINARY: the same with the wall clock frozen at TIME
# ("2026-03-01 10:08:37"), or started there and running on when TIME begins with "@". Qt's timers
# run on the monotonic clock, which must stay real or a frozen clock would never tick.
sys_start_clock_at() {
    local lib
    lib=$(sys_faketime_lib)
    sys_start_clock "LD_PRELOAD=$lib" "FAKETIME=$1" FAKETIME_DONT_FAKE_MONOTONIC=1 "${@:2}"
}

# sys_wait_clock_exit SECONDS: waits for the clock to end; sets SYS_CLOCK_RC (empty if it is
# still running when the time is up).
sys_wait_clock_exit() {
    local end
    end=$(sys_deadline "$1")
    SYS_CLOCK_RC=""
    while sys_alive "$SYS_CLOCK_PID"; do
        sys_before "$end" || return 0
        sleep 0.05
    done
    local rc=0
    wait "$SYS_CLOCK_PID" || rc=$?
    SYS_CLOCK_RC=$rc
}

sys_stop_clock() {
    [[ -n $SYS_CLOCK_PID ]] || return 0
    kill -KILL "$SYS_CLOCK_PID" 2>/dev/null || true
    wait "$SYS_CLOCK_PID" 2>/dev/null || true
}

# Visible windows whose caption matches the extended regular expression, one id a line.
sys_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }

# Visible windows of the clock process whose caption matches, one id a line.
sys_own_windows() {
    xdotool search --all --onlyvisible --pid "$SYS_CLOCK_PID" --name "$1" 2>/dev/null || true
}

# sys_wait_window REGEX SECONDS [own]: prints the id of the first visible window so captioned;
# with "own", only among the clock process's windows.
sys_wait_window() {
    local end ids
    end=$(sys_deadline "$2")
    while :; do
        if [[ ${3:-} == own ]]; then ids=$(sys_own_windows "$1"); else ids=$(sys_windows "$1"); fi
        [[ -n $ids ]] && { echo "${ids%%$'\n'*}"; return 0; }
        sys_before "$end" || return 1
        sleep 0.05
    done
}

# sys_viewable ID: whether the window exists and is mapped.
sys_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# sys_wait_gone ID SECONDS: succeeds once the window is no longer mapped.
sys_wait_gone() {
    local end
    end=$(sys_deadline "$2")
    while sys_viewable "$1"; do
        sys_before "$end" || return 1
        sleep 0.05
    done
}

# The caption as the window manager reads it (UTF-8 name, else the legacy name).
sys_caption() {
    local line
    line=$(xprop -id "$1" _NET_WM_NAME 2>/dev/null | grep ' = ' ||
        xprop -id "$1" WM_NAME 2>/dev/null | grep ' = ' || true)
    line=${line#*= \"}
    printf '%s\n' "${line%\"}"
}

# "WIDTH HEIGHT" of the window's client area.
sys_client_size() {
    xwininfo -id "$1" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }'
}

# The window's ancestor just below the root: the window manager's frame around it, or the window
# itself where nothing reparents it.
sys_toplevel() {
    local id=$1 parent root
    root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
    while parent=$(xwininfo -id "$id" -children 2>/dev/null | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
        [[ -n $parent && $parent != "$root" ]]; do
        id=$parent
    done
    echo "$id"
}

# sys_wait_framed ID SECONDS: waits until the window manager has taken the window: it is in the
# normal state (WM_STATE) and inside a frame of the window manager's.
sys_wait_framed() {
    local end
    end=$(sys_deadline "$2")
    until xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Normal' &&
        [[ $(sys_toplevel "$1") != "$(printf '0x%x' "$1")" ]]; do
        sys_before "$end" || return 1
        sleep 0.05
    done
}

# "LEFT RIGHT TOP BOTTOM": the widths of the window manager's frame around the window
# (_NET_FRAME_EXTENTS), or of the frame window where the window manager does not set them.
sys_frame() {
    local line
    line=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep ' = ' || true)
    if [[ -n $line ]]; then
        line=${line#*= }
        echo "${line//,/}"
        return
    fi
    local top c f
    top=$(sys_toplevel "$1")
    read -r -a c <<<"$(xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }')"
    read -r -a f <<<"$(xwininfo -id "$top" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }')"
    echo "$((c[0] - f[0])) $((f[0] + f[2] - c[0] - c[2])) $((c[1] - f[1])) $((f[1] + f[3] - c[1] - c[3]))"
}

# sys_shot ID NAME: screenshot of the window's client area into $SYS_WORK/NAME.png; also keeps a
# raw RGB copy for pixel reads. Prints the PNG's path.
sys_shot() {
    local png=$SYS_WORK/$2.png
    import -window "$1" "png:$png" 2>"$SYS_WORK/import.log" ||
        sys_die "screenshot of window $1 failed (see $SYS_WORK/import.log)"
    convert "$png" -depth 8 "rgb:$png.rgb"
    echo "$png"
}

# sys_pixel PNG X Y: "R G B" of one pixel of a screenshot taken by sys_shot.
sys_pixel() {
    local width
    width=$(identify -format '%w' "$1")
    od -An -tu1 -j $((($3 * width + $2) * 3)) -N3 "$1.rgb" | awk '{ print $1, $2, $3 }'
}

# sys_has_colour PNG X Y "R G B" RADIUS: whether that colour occurs within RADIUS pixels (a square)
# of (X, Y); a one-pixel line may be rasterised half a pixel either side of the exact line.
sys_has_colour() {
    local side=$((2 * $5 + 1))
    convert "$1" -crop "${side}x${side}+$(($2 - $5))+$(($3 - $5))" +repage -depth 8 rgb:- |
        od -An -v -tu1 -w3 | awk -v c="$4" '$1 " " $2 " " $3 == c { found = 1 } END { exit !found }'
}

# sys_dark_region PNG X0 Y0 X1 Y1: what dark pixels (grey below 100) the inclusive rectangle holds,
# as "COUNT LEFTMOST RIGHTMOST MASK" where MASK is a checksum of the dark/light pattern; columns are
# relative to X0, and -1 -1 when there is nothing dark.
sys_dark_region() {
    local w=$(($4 - $2 + 1)) h=$(($5 - $3 + 1))
    convert "$1" -crop "${w}x${h}+$2+$3" +repage -colorspace gray -depth 8 gray:- |
        od -An -v -tu1 -w1 |
        awk -v w="$w" '
            { col = (NR - 1) % w; dark = $1 < 100; mask = mask (dark ? "#" : ".")
              if (dark) { n++; if (lo == "" || col < lo) lo = col; if (hi == "" || col > hi) hi = col } }
            END { if (n == 0) { lo = -1; hi = -1 }
                  # A cheap checksum keeps the line short; only equality is ever asked of it.
                  s = 0; for (i = 1; i <= length(mask); i++) s = (s * 31 + (substr(mask, i, 1) == "#" ? 7 : 3)) % 1000000007
                  print n + 0, lo, hi, s }'
}

# sys_dial ARGS...: what the clock's own arithmetic gives (see tools/dialprobe/dialprobe.cpp), so the
# tests measure against the program rather than a copy of its numbers.
sys_dial() {
    [[ -x $SYS_DIALPROBE ]] || sys_die "no dial probe given (the test's second argument)"
    "$SYS_DIALPROBE" "$@"
}

# sys_picture_box CLIENT_W CLIENT_H PX0 PY0 PX1 PY1: the client rectangle that shows the inclusive
# face-picture rectangle (the picture stretched to the client, nearest neighbour).
sys_picture_box() {
    local pw ph
    read -r _ _ pw ph <<<"$(sys_dial --design)"
    awk -v cw="$1" -v ch="$2" -v x0="$3" -v y0="$4" -v x1="$5" -v y1="$6" -v pw="$pw" -v ph="$ph" '
        function ceil(v) { return v == int(v) ? v : int(v) + 1 }
        BEGIN { print ceil(x0 * cw / pw), ceil(y0 * ch / ph), ceil((x1 + 1) * cw / pw) - 1, ceil((y1 + 1) * ch / ph) - 1 }'
}

# sys_close_key ID KEY: presses KEY, a window manager's binding that closes window ID (see
# sys_key), and waits up to 3 s for the window to go (destroyed or unmapped). A binding the
# manager takes never reaches the window. Now and then, on a loaded X server, mutter lets the key
# through to the window instead (the window gets the key with its modifier, and nothing else
# happens); the key is then pressed again, up to three times in all, and only ever when the
# window itself got the key. Fails when the window is still there.
sys_close_key() {
    local keys=$SYS_WORK/close-key.log try xev end
    # What xev prints for a press of the key itself (the last part of KEY, without modifiers).
    local pressed="keysym 0x[0-9a-f]*, ${2##*+})"
    for try in 1 2 3; do
        xev -id "$1" -event keyboard -event property >"$keys" 2>&1 &
        xev=$!
        # xev listens once it sees a change it did not make itself.
        end=$(sys_deadline 5)
        until grep -q _ORVANTA_LISTENING "$keys"; do
            xprop -id "$1" -f _ORVANTA_LISTENING 8s -set _ORVANTA_LISTENING "$try" 2>/dev/null || break
            sys_before "$end" || break
            sleep 0.05
        done
        sys_key "$1" "$2"
        end=$(sys_deadline 3)
        while sys_viewable "$1" && ! grep -A2 '^KeyPress event' "$keys" | grep -q "$pressed" &&
            sys_before "$end"; do
            sleep 0.05
        done
        kill "$xev" 2>/dev/null || true
        wait "$xev" 2>/dev/null || true
        sys_viewable "$1" || return 0
        grep -A2 '^KeyPress event' "$keys" | grep -q "$pressed" || return 1
        sys_log "the window itself got $2 (press $try): the window manager did not take it"
    done
    return 1
}

# Presses KEY in the window through the X server, as a keyboard would: the window manager's
# bindings see it, unlike an event sent to the window. A window manager's binding for a window
# (a passive grab on its frame) sees the key only while the X input focus is in that window, and
# the manager may report the window active before its program has taken the focus (a program that
# takes it itself, as Qt's do, may be slow to): the key waits, up to 5 s, until the window is
# framed, reported active and holds the focus. Where that never comes, it is pressed anyway.
sys_key() {
    local end
    end=$(sys_deadline 5)
    sys_wait_framed "$1" 5 || true
    until xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1" >/dev/null 2>&1
          (($(xdotool getactivewindow 2>/dev/null || echo 0) == $1)) &&
          (($(xdotool getwindowfocus 2>/dev/null || echo 0) == $1)); do
        sys_before "$end" || break
        sleep 0.1
    done
    xdotool key --clearmodifiers "$2"
}
