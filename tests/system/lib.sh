# Harness for the tests that run the real program as a user would: a private X display with a
# window manager, the clock started under a fixed time, windows found by caption, screenshots read
# pixel by pixel. Sourced by each test script; every helper that waits has its own time limit and
# everything started here is killed when the script ends, however it ends. Set ORVANTA_SYSTEST_KEEP
# to keep the screenshots of a passing run too.
#
# What the tests ask of the display goes to one process, the desk driver (tools/deskdriver, named
# by ORVANTA_DESKDRIVER), which keeps its connection to the X server for the whole test and waits
# for the server's events: starting a program for every question and asking again every few
# milliseconds would cost more than the clock itself.

set -euo pipefail

SYS_PIDS=()       # processes started in the background, killed on exit
SYS_WORK=""       # scratch folder: logs and screenshots, kept when the test fails
SYS_FAILURES=0
SYS_ARGS=("$@") # the test script's arguments, to run it again under a deadline
SYS_CLOCK_PID=""
SYS_CLOCK_RC=""
SYS_WM=""         # the window manager of the display (see desktops.sh)
SYS_WM_PID=""     # its process
SYS_DIALPROBE=${SYS_ARGS[1]:-} # the dial probe, the second argument of the tests that need one
SYS_DESK_PID=""   # the desk driver, once the display is up
SYS_MAIN_PID=""   # the test's own shell (sys_begin)
SYS_DESK_TO=""    # the pipes to and from it
SYS_DESK_FROM=""
DESK_REPLY=""     # what the desk driver answered last
SYS_AT_END=()     # functions sys_end calls (sys_at_end)

source "$(dirname "${BASH_SOURCE[0]}")/desktops.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/display.sh"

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
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    stat=${stat##*) }
    [[ ${stat%% *} != Z ]]
}

sys_end() {
    local rc=$?
    trap - EXIT INT TERM HUP
    # A child forked to run a command and signalled before it could run it is still a copy of
    # this shell, with these traps: only the test's own shell cleans up.
    [[ $BASHPID == "$SYS_MAIN_PID" ]] || exit "$rc"
    sys_desk_stop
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
    local undo
    for undo in "${SYS_AT_END[@]}"; do "$undo" || sys_log "$undo failed at the end of the test"; done
    if [[ $rc -ne 0 || $SYS_FAILURES -ne 0 ]]; then
        if ((SYS_FAILURES)); then
            sys_log "$SYS_NAME: $SYS_FAILURES failed check(s); logs and screenshots kept in $SYS_WORK"
        else
            sys_log "$SYS_NAME: stopped by a failing command (exit code $rc); logs and screenshots kept in $SYS_WORK"
        fi
        local f guarded
        guarded=$(sys_memory_guarded) && sys_log "  the clock was $guarded"
        for f in "$SYS_WORK"/*.png; do [[ -e $f ]] && sys_log "  screenshot: $f"; done
        for f in "$SYS_WORK"/*.stderr; do
            [[ -s $f ]] && { sys_log "  $f:"; sed 's/^/    /' "$f" >&2; }
        done
        exit 1
    fi
    if [[ -n ${ORVANTA_SYSTEST_KEEP:-} ]]; then
        printf '%s: all checks passed; logs and screenshots kept in %s\n' "$SYS_NAME" "$SYS_WORK"
    else
        desktop_forget "$SYS_WORK"
        rm -rf "$SYS_WORK"
        printf '%s: all checks passed\n' "$SYS_NAME"
    fi
    exit 0
}

# sys_at_end FUNCTION: calls FUNCTION when the test ends, however it ends, once what it started
# has been stopped: it puts back what the test changed on a shared session's display, which
# outlives the test (with a display of the test's own, the display is gone by then).
sys_at_end() { SYS_AT_END+=("$1"); }

# The trap of a termination signal. A child forked to run a command (a timer's sleep, the clock)
# that is signalled before it has run it only ends: it is not the test.
sys_signalled() {
    [[ $BASHPID == "$SYS_MAIN_PID" ]] || { trap - EXIT; exit 143; }
    sys_die "stopped by a signal (deadline of $1 s reached, or interrupted)"
}

# sys_begin NAME DEADLINE_SECONDS: runs the rest of the script under `timeout`, so it can never
# outlive its deadline even if a helper blocks; then the scratch folder and the clean-up trap.
sys_begin() {
    if [[ -z ${SYS_DEADLINE_SET:-} ]]; then
        SYS_DEADLINE_SET=1 exec timeout -k 10 "$2" bash "$0" "${SYS_ARGS[@]}"
    fi
    SYS_NAME=$1
    SYS_MAIN_PID=$BASHPID
    SYS_WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-$1.XXXXXX")
    trap sys_end EXIT
    # shellcheck disable=SC2064 # the deadline is meant to be expanded now
    trap "sys_signalled $2" INT TERM HUP
    local tool
    for tool in Xvfb xdotool; do
        command -v "$tool" >/dev/null || sys_die "$tool is not installed (scripts/run-tests installs it)"
    done
    # Own home, runtime and settings folders: no warning about a missing runtime folder, no user
    # configuration (window manager key bindings, Qt settings) can change what the tests see, and
    # what the window managers write of their own stays in the scratch folder.
    export HOME=$SYS_WORK/home XDG_RUNTIME_DIR=$SYS_WORK/runtime XDG_CONFIG_HOME=$SYS_WORK/config
    export XDG_CACHE_HOME=$SYS_WORK/cache XDG_DATA_HOME=$SYS_WORK/data
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM LANGUAGE SESSION_MANAGER
    local locale_var
    for locale_var in $(compgen -e | grep '^LC_' || true); do unset "$locale_var"; done
}

# Seconds with microseconds, for deadlines and durations (the shell's own clock: no process is
# started to read it).
sys_now() { printf '%s\n' "$EPOCHREALTIME"; }
sys_micros() { local t=${1:-$EPOCHREALTIME}; t=${t/./}; echo $((10#$t)); }
sys_deadline() {
    local s=$1 whole frac
    whole=${s%.*} frac=${s#"$whole"}
    frac=${frac#.}000000
    echo $(($(sys_micros) + 10#${whole:-0} * 1000000 + 10#${frac:0:6}))
}
sys_before() { (($(sys_micros) < $1)); }
# sys_later T0 SECONDS: the time SECONDS (whole) after T0 (a sys_now reading), as sys_now gives it.
sys_later() {
    local t=$(($(sys_micros "$1") + $2 * 1000000))
    printf '%d.%06d\n' $((t / 1000000)) $((t % 1000000))
}
# sys_left DEADLINE: seconds left until the deadline, at least 0.
sys_left() {
    local left=$(($1 - $(sys_micros)))
    ((left > 0)) || left=0
    printf '%d.%06d\n' $((left / 1000000)) $((left % 1000000))
}
# sys_elapsed T0: seconds since T0 (a sys_now reading), with two decimals.
sys_elapsed() {
    local d=$(($(sys_micros) - $(sys_micros "$1")))
    printf '%d.%02d\n' $((d / 1000000)) $((d % 1000000 / 10000))
}

# A private X server on the first free display number (the server picks it and reports it), and
# the window manager named by ORVANTA_WM (openbox by default; see desktops.sh). Other X servers
# come and go on this machine; a display that turns out unusable is dropped and another one
# started. A Wayland session brings its own X server (XWayland) instead.
sys_start_display() {
    SYS_WM=${ORVANTA_WM:-openbox}
    sys_desk_stop
    if [[ -n ${ORVANTA_DESKTOP:-} ]]; then
        sys_join_session "$ORVANTA_DESKTOP"
        return
    fi
    sys_start_bus
    desktop_label "$SYS_WM" >/dev/null || sys_die "unknown window manager ORVANTA_WM=$SYS_WM"
    local tool attempt
    for tool in $(desktop_commands "$SYS_WM"); do
        command -v "$tool" >/dev/null || sys_die "$tool is not installed (scripts/run-tests installs it)"
    done
    for attempt in 1 2 3; do
        if [[ $SYS_WM == sway ]]; then
            sys_try_sway "$attempt" && return 0
        elif desktop_is_wayland "$SYS_WM"; then
            sys_try_wayland "$attempt" && return 0
        else
            sys_try_display "$attempt" && return 0
        fi
        sys_desk_stop
        sys_log "display attempt $attempt failed, trying another one"
    done
    sys_die "no usable display with $SYS_WM (see the logs in $SYS_WORK)"
}

# sys_join_session FOLDER: the display, window manager and session bus that tests/system/session.sh
# started for the tests of one window manager, as a fresh session has it: no window of a test
# before (their processes are gone, and the server takes their windows with them), the pointer in
# the middle of the screen.
sys_join_session() {
    [[ -s $1/session.env ]] ||
        sys_die "no session of $SYS_WM in $1: its fixture (session_start@$SYS_WM) failed or did not run"
    # shellcheck disable=SC1091
    source "$1/session.env"
    [[ $SYS_SESSION_WM == "$SYS_WM" ]] || sys_die "the session in $1 runs $SYS_SESSION_WM, not $SYS_WM"
    sys_alive "$SYS_SESSION_WM_PID" || sys_die "the window manager of the session in $1 has ended (see its logs there)"
    SYS_WM_PID=$SYS_SESSION_WM_PID
    sys_desk_start || sys_die "cannot reach the session's display $DISPLAY"
    # The test before may have ended a moment ago: its windows are gone once the window manager
    # has seen them go, which mutter under Wayland, on a loaded machine, took more than 5 s for.
    desk wait-no-clients 20 || sys_die "windows of an earlier test are still on the session's display: $DESK_REPLY"
    local w h
    read -r w h <<<"$(sys_screen)"
    xdotool mousemove $((w / 2)) $((h / 2))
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
    local xvfb wm
    display_xvfb "$SYS_WORK/xvfb-$1.log" || return 1
    xvfb=$DISPLAY_PID
    SYS_PIDS+=("$xvfb")
    sys_desk_start || return 1
    sys_bus_environment DISPLAY
    desktop_launch "$SYS_WM" "$SYS_WORK/$SYS_WM-$1.log"
    wm=$SYS_SPAWNED
    SYS_WM_PID=$wm
    if ! desktop_wait_managed "$wm" 30; then
        kill -- "-$wm" "-$xvfb" 2>/dev/null || true
        return 1
    fi
}

# sys_clear_stale_x_sockets: removes the X sockets that no server listens on any more, as a server
# ended by a signal leaves behind. mutter picks the first display number without a lock file and
# dies when that number's socket file is still there, instead of passing on to the next. And the
# lock files of ours whose server is gone and listens no more: sway's XWayland, which runs as
# nobody and cannot remove them, tries only the display numbers up to 32, and the locks of servers
# killed earlier on a busy machine must not use them up.
sys_clear_stale_x_sockets() {
    local socket listening lock pid number
    listening=$(awk 'NR > 1 && $NF ~ /\/tmp\/.X11-unix\/X/ { sub(/^@/, "", $NF); print $NF }' /proc/net/unix)
    for lock in /tmp/.X*-lock; do
        [[ -f $lock && -O $lock ]] || continue
        read -r pid <"$lock" 2>/dev/null || continue
        [[ $pid =~ ^[0-9]+$ ]] && ! kill -0 "$pid" 2>/dev/null || continue
        number=${lock#/tmp/.X}
        grep -qxF "/tmp/.X11-unix/X${number%-lock}" <<<"$listening" || rm -f "$lock"
    done
    for socket in /tmp/.X11-unix/X*; do
        [[ -S $socket && -O $socket && ! -e /tmp/.X${socket##*/X}-lock ]] || continue
        grep -qxF "$socket" <<<"$listening" || rm -f "$socket"
    done
}

# A Wayland session (GNOME's mutter, KDE's kwin_wayland): the compositor draws into memory and
# starts XWayland itself, on a display number of its choosing, with an authority file of its own
# or none. Both are read from the command line of the XWayland server it started, the one process
# that has them whatever the compositor writes in its log or passes to its own children.
sys_try_wayland() {
    local log=$SYS_WORK/$SYS_WM-$1.log pid end server arg number="" auth="" next=""
    sys_clear_stale_x_sockets
    WAYLAND_DISPLAY=orvanta-wayland-$1
    desktop_launch "$SYS_WM" "$log" || return 1
    pid=$SYS_SPAWNED
    SYS_WM_PID=$pid
    end=$(sys_deadline 30)
    until server=$(pgrep -g "$pid" -x Xwayland | head -1) && [[ -n $server ]]; do
        sys_alive "$pid" && sys_before "$end" || return 1
        sleep 0.05
    done
    while IFS= read -r -d '' arg; do
        if [[ -n $next ]]; then
            auth=$arg next=""
        elif [[ $arg == -auth ]]; then
            next=auth
        elif [[ -z $number && $arg == :[0-9]* ]]; then
            number=$arg
        fi
    done <"/proc/$server/cmdline"
    [[ -n $number ]] || { kill -- "-$pid" 2>/dev/null || true; return 1; }
    # As in a desktop session, both displays are set; the clock chooses X11 through XWayland.
    export WAYLAND_DISPLAY DISPLAY=$number XDG_SESSION_TYPE=wayland
    if [[ -n $auth ]]; then export XAUTHORITY=$auth; else unset XAUTHORITY; fi
    sys_bus_environment DISPLAY WAYLAND_DISPLAY XDG_SESSION_TYPE ${auth:+XAUTHORITY}
    sys_desk_start || { kill -- "-$pid" 2>/dev/null || true; return 1; }
    desktop_wait_managed "$pid" 30 || { kill -- "-$pid" 2>/dev/null || true; return 1; }
}

# sway: it starts XWayland itself on a display number of its choosing, and says which, and where
# its command socket is, once XWayland takes root's clients (see desktop_launch).
sys_try_sway() {
    local log=$SYS_WORK/sway-$1.log pid end listening=$SYS_WORK/sway-runtime/listening number socket
    sys_clear_stale_x_sockets
    desktop_launch sway "$log"
    pid=$SYS_SPAWNED
    SYS_WM_PID=$pid
    end=$(sys_deadline 30)
    until [[ -s $listening ]]; do
        sys_alive "$pid" && sys_before "$end" || { kill -- "-$pid" 2>/dev/null || true; return 1; }
        sleep 0.05
    done
    { read -r number && read -r socket; } <"$listening"
    # As in a desktop session, both displays are set; the clock chooses X11 through XWayland.
    export DISPLAY=$number SWAYSOCK=$socket WAYLAND_DISPLAY=$SYS_WORK/sway-runtime/wayland-1
    export XDG_SESSION_TYPE=wayland
    sys_bus_environment DISPLAY WAYLAND_DISPLAY XDG_SESSION_TYPE
    sys_desk_start || { kill -- "-$pid" 2>/dev/null || true; return 1; }
    desktop_wait_managed "$pid" 30 || { kill -- "-$pid" 2>/dev/null || true; return 1; }
}

# The desk driver on the display just started, as a coprocess.
sys_desk_start() {
    local driver=${ORVANTA_DESKDRIVER:-}
    [[ -x $driver ]] || sys_die "no desk driver: ORVANTA_DESKDRIVER must name tools/deskdriver/deskdriver of the build (CTest sets it)"
    coproc SYS_DESK_COPROC { exec "$driver" 2>>"$SYS_WORK/deskdriver.log"; }
    # Copies of the coprocess's pid and pipes: the shell unsets its own variables once the
    # driver has ended (as it does with its display), and closes its pipes in the subshells of a
    # pipeline.
    SYS_DESK_PID=$SYS_DESK_COPROC_PID
    SYS_PIDS+=("$SYS_DESK_PID")
    exec {SYS_DESK_TO}>&"${SYS_DESK_COPROC[1]}" {SYS_DESK_FROM}<&"${SYS_DESK_COPROC[0]}"
    desk screen >/dev/null 2>&1 || return 1
}

sys_desk_stop() {
    [[ -n $SYS_DESK_PID ]] || return 0
    exec {SYS_DESK_TO}>&- {SYS_DESK_FROM}<&-
    kill "$SYS_DESK_PID" 2>/dev/null || true
    wait "$SYS_DESK_PID" 2>/dev/null || true
    SYS_DESK_PID=""
}

# desk COMMAND ARG...: one question to the desk driver (see tools/deskdriver/deskdriver.cpp for the
# commands). Leaves the answer's values in DESK_REPLY; succeeds on "ok", fails on "no" (a wait
# that ran out, a window that is gone), and stops the test on a command the driver rejects.
desk() {
    [[ -n $SYS_DESK_PID ]] || sys_die "desk $1: the desk driver is not running (no display started)"
    local IFS=$'\x1f' answer
    printf '%s\n' "$*" >&"$SYS_DESK_TO" ||
        sys_die "desk $1: the desk driver has gone (see $SYS_WORK/deskdriver.log)"
    IFS= read -r -u "$SYS_DESK_FROM" answer ||
        sys_die "desk $1: the desk driver has gone (see $SYS_WORK/deskdriver.log)"
    case $answer in
        ok) DESK_REPLY="" ;;
        "ok "*) DESK_REPLY=${answer#ok } ;;
        no) DESK_REPLY="" && return 1 ;;
        "no "*) DESK_REPLY=${answer#no } && return 1 ;;
        *) sys_die "desk $*: ${answer#error }" ;;
    esac
}

# desk_print COMMAND ARG...: the same, printing the values.
desk_print() {
    local rc=0
    desk "$@" || rc=$?
    printf '%s\n' "$DESK_REPLY"
    return "$rc"
}

# sys_wait_lines FILE TEXT COUNT SECONDS: waits until the file has COUNT lines holding TEXT.
sys_wait_lines() { desk wait-lines "$4" "$1" "$2" "$3"; }

# The preload library that fakes the wall clock.
sys_faketime_lib() {
    local lib
    for lib in /usr/lib/*/faketime/libfaketimeMT.so.1 /usr/lib/faketime/libfaketimeMT.so.1; do
        [[ -e $lib ]] && { echo "$lib"; return 0; }
    done
    sys_die "libfaketimeMT.so.1 not found (package libfaketime)"
}

SYS_FONTS_CONF=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/fonts.conf

# What the clock tells of itself when its logging categories are on (the date written, the width
# rule's verdicts and phases, the hands drawn, the menu's steps: see the categories in clock/):
# debug lines, marked. The rest reads as Qt writes it by default.
readonly SYS_MESSAGE_PATTERN="%{if-debug}@trace %{endif}%{if-category}%{category}: %{endif}%{message}"

# sys_start_clock [VAR=value ...] BINARY [ARGS ...]: starts the clock in the background with
# LANG=C, TZ=UTC and the fonts of fonts.conf unless given otherwise; its stderr goes to
# $SYS_WORK/clock.stderr, but for what its logging categories tell of what it does, which goes to
# $SYS_TRACE, a fresh file for every start, a message a line without its mark and category
# ("hands 417 526"). The clock writes it all to $SYS_WORK/clock.log, which the desk driver sorts
# into the two as it grows (its clock-output), and before it reads either, so that a line the clock
# wrote before a request is there before the driver looks at the answer; with no display, and so
# no driver, all of it is stderr.
sys_start_clock() {
    SYS_CLOCK_RC=""
    SYS_TRACE=$SYS_WORK/trace
    # Emptied here, not by the child's redirection, which may come after the next question.
    : >"$SYS_TRACE"
    : >"$SYS_WORK/clock.stdout"
    : >"$SYS_WORK/clock.stderr"
    local errors=$SYS_WORK/clock.stderr
    rm -f "$SYS_WORK/clock.log"
    if [[ -n $SYS_DESK_PID ]]; then
        errors=$SYS_WORK/clock.log
        : >"$errors"
        desk clock-output "$errors" "$SYS_TRACE" "$SYS_WORK/clock.stderr" ||
            sys_die "the desk driver cannot read the clock's stderr: $DESK_REPLY"
    fi
    env LANG=C TZ=UTC FONTCONFIG_FILE="$SYS_FONTS_CONF" \
        QT_LOGGING_RULES="orvanta.*.debug=true" QT_MESSAGE_PATTERN="$SYS_MESSAGE_PATTERN" \
        "$@" >>"$SYS_WORK/clock.stdout" 2>>"$errors" &
    SYS_CLOCK_PID=$!
    SYS_PIDS+=("$SYS_CLOCK_PID")
}

# Once the clock has ended: its stderr sorted whole, here, once the desk driver has stopped
# sorting it (the driver may have gone, or been started again for another display, since).
sys_clock_output_done() {
    local log=$SYS_WORK/clock.log
    [[ -f $log ]] || return 0
    if [[ -n $SYS_DESK_PID ]] && sys_alive "$SYS_DESK_PID"; then
        desk clock-output-done || true
    fi
    awk -v trace="$SYS_TRACE" -v errors="$SYS_WORK/clock.stderr" '
        /^@trace orvanta\.[^:]*: / { sub(/^@trace [^:]*: /, ""); print > trace; next }
        { print > errors }' "$log"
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
    SYS_CLOCK_RC=""
    local rc=0
    if sys_alive "$SYS_CLOCK_PID"; then
        # Whichever ends first: the clock, or a timer holding none of the test's output open.
        local timer finished=""
        sleep "$1" </dev/null >/dev/null 2>&1 &
        timer=$!
        wait -n -p finished "$SYS_CLOCK_PID" "$timer" || rc=$?
        kill "$timer" 2>/dev/null || true
        wait "$timer" 2>/dev/null || true
        [[ $finished == "$SYS_CLOCK_PID" ]] || return 0
    else
        wait "$SYS_CLOCK_PID" 2>/dev/null || rc=$?
    fi
    sys_clock_output_done
    SYS_CLOCK_RC=$rc
}

sys_stop_clock() {
    [[ -n $SYS_CLOCK_PID ]] || return 0
    kill -KILL "$SYS_CLOCK_PID" 2>/dev/null || true
    wait "$SYS_CLOCK_PID" 2>/dev/null || true
    sys_clock_output_done
}

# sys_memory_guard MB: kills the running clock should its resident memory pass MB, before a clock
# that allocates a window's worth of gigabytes takes the machine's memory from the tests beside
# it. A safety net, far above what a test checks; sys_memory_guarded tells whether it struck.
sys_memory_guard() {
    local pid=$SYS_CLOCK_PID limit=$(($1 * 1024)) key value
    rm -f "$SYS_WORK/memory-guard"
    (
        while sys_alive "$pid"; do
            while read -r key value _; do
                [[ $key == VmRSS: ]] || continue
                if ((value > limit)); then
                    echo "$((value / 1024))" >"$SYS_WORK/memory-guard"
                    kill -KILL "$pid" 2>/dev/null
                    exit 0
                fi
            done <"/proc/$pid/status" 2>/dev/null || true
            # Polled: the kernel sends no news of a process's memory growing.
            sleep 0.1
        done
    ) </dev/null >/dev/null 2>&1 &
    SYS_PIDS+=("$!")
}

# sys_memory_guarded: prints why the clock was killed when sys_memory_guard killed it.
sys_memory_guarded() {
    [[ -s $SYS_WORK/memory-guard ]] || return 1
    echo "killed by the harness at $(<"$SYS_WORK/memory-guard") MB resident"
}

# Visible windows whose caption matches the extended regular expression, one id a line.
sys_windows() {
    desk find "name=$1" || true
    [[ -z $DESK_REPLY ]] || printf '%s\n' ${DESK_REPLY}
}

# sys_wait_window REGEX SECONDS [own]: prints the id of the first visible window so captioned;
# with "own", only among the clock process's windows.
sys_wait_window() {
    if [[ ${3:-} == own ]]; then
        desk wait-find "$2" "name=$1" "pid=$SYS_CLOCK_PID" || return 1
    else
        desk wait-find "$2" "name=$1" || return 1
    fi
    echo "$DESK_REPLY"
}

# sys_viewable ID: whether the window exists and is mapped.
sys_viewable() { desk viewable "$1" && [[ $DESK_REPLY == yes ]]; }

# sys_wait_gone ID SECONDS: succeeds once the window is no longer mapped.
sys_wait_gone() { desk wait-gone "$1" "$2"; }

# The caption as the window manager reads it (UTF-8 name, else the legacy name).
sys_caption() { desk_print caption "$1"; }

# "WIDTH HEIGHT" of the window's client area.
sys_client_size() {
    local w h
    desk client "$1" || return 1
    read -r _ _ w h <<<"$DESK_REPLY"
    echo "$w $h"
}

# "WIDTH HEIGHT" the window was created with: the size the program first asked for, before a
# window manager or the program itself changed it.
sys_created_size() { desk_print created "$1"; }

# "X Y W H": the client area on the screen.
sys_client() { desk_print client "$1"; }

# "X Y W H": the window with the frame the window manager drew around it.
sys_outer() { desk_print outer "$1"; }

# sys_wait_outer ID SECONDS "L T W H": waits until the window with its frame is there (a window
# manager may animate a window on its way, as openbox does when it restores one); fails when it
# is not within SECONDS.
sys_wait_outer() {
    local x y w h
    read -r x y w h <<<"$3"
    desk wait-outer "$1" "$2" "x=$x" "y=$y" "w=$w" "h=$h"
}

# sys_wait_framed ID SECONDS: waits until the window manager has taken the window: it is in the
# normal state (WM_STATE) and inside a frame of the window manager's, where it has frames (sway
# has the window among its own instead).
sys_wait_framed() {
    if desktop_frames; then
        desk wait-framed "$1" "$2"
    else
        local end
        end=$(sys_deadline "$2")
        desk wait-wm-state "$1" Normal "$2" && desktop_sway_knows "$1" "$(sys_left "$end")"
    fi
}

# "LEFT RIGHT TOP BOTTOM": the widths of the window manager's frame around the window
# (_NET_FRAME_EXTENTS), or of the frame window where the window manager does not set them.
sys_frame() { desk_print frame "$1"; }

# "W H" of the screen.
sys_screen() { desk_print screen; }

# sys_wm_state ID: Normal, Iconic, Withdrawn, or nothing when the window has no WM_STATE.
sys_wm_state() { desk_print wm-state "$1"; }

# sys_net_state ID: the window's _NET_WM_STATE atoms, space-separated.
sys_net_state() { desk_print atoms "$1" _NET_WM_STATE; }
sys_has_state() { desk atoms "$1" _NET_WM_STATE && [[ " $DESK_REPLY " == *" $2 "* ]]; }

# sys_tick_thread MODE: whether the clock's ticks run on their own thread in MODE: "hidden" while
# its window is not shown on the server, "shown" while the thread draws the hands itself (an X
# server that takes the backing store's pixels, at scale 1). sys_wait_tick_thread MODE SECONDS:
# waits until they do (they leave the event loop at the first tick after the change).
sys_tick_thread() { grep -qx "$1 tick" /proc/"$SYS_CLOCK_PID"/task/*/comm 2>/dev/null; }
sys_wait_tick_thread() {
    local end
    end=$(sys_deadline "$2")
    until sys_tick_thread "$1"; do
        sys_before "$end" || return 1
        sleep 0.05
    done
}
sys_hidden_ticks() { sys_tick_thread hidden; }
sys_wait_hidden_ticks() { sys_wait_tick_thread hidden "$1"; }

# sys_settle ID [SECONDS] [height=H tolerance=N]: waits until the clock's width rule has looked
# at the size its window has now and asks for nothing more (its verdicts in $SYS_TRACE);
# prints the outer geometry "LEFT TOP W H". With a height, waits for an outer height within the
# tolerance of it too: a window manager that resizes only when a drag ends. Fails, printing the
# last geometry, when that does not come in time (5 s by default).
sys_settle() {
    local id=$1 limit=${2:-5}
    shift $(($# > 1 ? 2 : 1))
    local rc=0
    desk settle "$id" "$limit" "$SYS_TRACE" "$@" || rc=$?
    echo "${DESK_REPLY%% (*}"
    return "$rc"
}

# sys_shot ID NAME: screenshot of the window's client area into $SYS_WORK/NAME.png. Prints the
# PNG's path.
sys_shot() {
    local png=$SYS_WORK/$2.png
    desk shot "$1" "$png" || sys_die "screenshot of window $1 failed: $DESK_REPLY"
    echo "$png"
}

# sys_pixel PNG X Y: "R G B" of one pixel of a screenshot.
sys_pixel() { desk_print pixel "$1" "$2" "$3"; }

# sys_has_colour PNG X Y "R G B" RADIUS: whether that colour occurs within RADIUS pixels (a square)
# of (X, Y); a one-pixel line may be rasterised half a pixel either side of the exact line.
sys_has_colour() {
    # shellcheck disable=SC2086 # the colour is three numbers
    desk near "$1" "$2" "$3" $4 "$5" && [[ $DESK_REPLY == yes ]]
}

# sys_dark_region PNG X0 Y0 X1 Y1: what dark pixels (grey below 100) the inclusive rectangle holds,
# as "COUNT LEFTMOST RIGHTMOST MASK" where MASK is a checksum of the dark/light pattern; columns are
# relative to X0, and -1 -1 when there is nothing dark.
sys_dark_region() { desk_print dark "$@"; }

# sys_dial ARGS...: what the clock's own arithmetic gives (see tools/dialprobe/dialprobe.cpp), so the
# tests measure against the program rather than a copy of its numbers.
sys_dial() {
    [[ -x $SYS_DIALPROBE ]] || sys_die "no dial probe given (the test's second argument)"
    "$SYS_DIALPROBE" "$@"
}

# sys_picture_box CLIENT_W CLIENT_H PX0 PY0 PX1 PY1: the client rectangle that shows the inclusive
# face-picture rectangle (the picture stretched to the client, nearest neighbour).
sys_picture_box() {
    local pw ph cw=$1 ch=$2
    read -r _ _ pw ph <<<"$(sys_dial --design)"
    # From ceil(p0 * cw / pw) to ceil((p1 + 1) * cw / pw) - 1, in whole numbers.
    echo $((($3 * cw + pw - 1) / pw)) $((($4 * ch + ph - 1) / ph)) \
        $(((($5 + 1) * cw + pw - 1) / pw - 1)) $(((($6 + 1) * ch + ph - 1) / ph - 1))
}

# sys_close_key ID KEY: presses KEY, a window manager's binding that closes window ID (see
# sys_key), and waits up to 3 s for the window to go (destroyed or unmapped). A binding the
# manager takes never reaches the window. Now and then, on a loaded X server, mutter lets the key
# through to the window instead (the window gets the key with its modifier, and nothing else
# happens); the key is then pressed again, up to three times in all, and only ever when the
# window itself got the key. Fails when the window is still there.
sys_close_key() {
    local try mark key=${2##*+}
    for try in 1 2 3; do
        desk key-presses "$1" "$key" || return 0
        mark=$DESK_REPLY
        sys_key "$1" "$2"
        desk wait-closed "$1" 3 "$key" "$mark" && return 0
        [[ $DESK_REPLY == key* ]] || return 1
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
    local try
    sys_wait_framed "$1" 5 || true
    for try in 1 2 3; do
        xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1" >/dev/null 2>&1 || true
        desk wait-focus "$1" 1.7 && break
    done
    xdotool key --clearmodifiers "$2"
}
