# Platforms that cannot show the window: the clock says why in one line on stderr, in the words the
# system gave, and exits with code 1, never aborting: a framebuffer platform with no framebuffer,
# no X server at the display named, an X server refusing the connection (no cookie, a wrong one),
# too little memory to load Qt's platform plugin. A fallback that works ("wayland;xcb" with no
# Wayland compositor) shows the clock, and Qt's warnings about the first choice read as Qt wrote
# them.
#
# usage: platforms.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/robust.sh"
readonly CLOCK=$1
sys_begin platforms 120
sys_start_display
readonly PREFIX="orvanta.shell: cannot open the display: "

# fails_with NAME EXPECTED: checks the end of a clock run that cannot show its window
# (SYS_CLOCK_RC set): exit code 1 and one line on stderr, which is EXPECTED, or starts with it
# when EXPECTED ends in "*".
fails_with() {
    local name=$1 expected=$2 lines said
    case $SYS_CLOCK_RC in
        1) ;;
        "") sys_fail "$name: still running"; sys_stop_clock ;;
        134 | 139) sys_fail "$name: exit code $SYS_CLOCK_RC: the clock crashed (abort or segmentation fault)" ;;
        *) sys_fail "$name: exit code $SYS_CLOCK_RC, expected 1" ;;
    esac
    lines=$(awk 'END { print NR }' "$SYS_WORK/clock.stderr")
    said=$(head -n 1 "$SYS_WORK/clock.stderr")
    if [[ $lines != 1 ]]; then
        sys_fail "$name: $lines lines on stderr, expected one: $(head -c 600 "$SYS_WORK/clock.stderr")"
    elif [[ $expected == *'*' && $said == "${expected%'*'}"* || $said == "$expected" ]]; then
        sys_pass "$name: exit code $SYS_CLOCK_RC, $said"
    else
        sys_fail "$name: said \"$said\", expected \"$expected\""
    fi
}

# A display number no X server has: no socket, no lock.
free_display() {
    local n
    for ((n = 1000; ; n++)); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { echo ":$n"; return; }
    done
}

cookie() { od -An -N16 -tx1 /dev/urandom | tr -d ' \n'; }

# name | the clock's environment (word-split) | what it must say
missing=$SYS_WORK/no-framebuffer
nowhere=$(free_display)
readonly FAILING=(
    "framebuffer platform, no framebuffer|QT_QPA_PLATFORM=linuxfb:fb=$missing|${PREFIX}the linuxfb platform has no screen: Failed to open framebuffer $missing (No such file or directory)"
    "wayland;xcb, neither reachable|QT_QPA_PLATFORM=wayland;xcb DISPLAY=$nowhere|${PREFIX}could not connect to display $nowhere"
)
for case in "${FAILING[@]}"; do
    IFS='|' read -r name setting expected <<<"$case"
    # shellcheck disable=SC2086
    sys_start_clock $setting "$CLOCK"
    sys_wait_clock_exit 10
    fails_with "$name" "$expected"
done
# Qt's plain framebuffer platform looks for a framebuffer of its own.
if [[ -e /dev/fb0 || -e /dev/graphics/fb0 ]]; then
    sys_log "this machine has a framebuffer: QT_QPA_PLATFORM=linuxfb could show the clock there, not tried"
else
    sys_start_clock QT_QPA_PLATFORM=linuxfb "$CLOCK"
    sys_wait_clock_exit 10
    fails_with "framebuffer platform, none found" "${PREFIX}the linuxfb platform has no screen: *"
fi

# A first choice that fails and a second that works.
sys_start_clock "QT_QPA_PLATFORM=wayland;xcb" "$CLOCK"
if sys_wait_window '^Zovodivazora Orvanta$' 10 own >/dev/null; then
    sys_pass "wayland;xcb with an X display alone: the clock shows"
else
    sys_fail "wayland;xcb with an X display alone: no clock window within 10 s"
fi
if grep -q '^:' "$SYS_WORK/clock.stderr"; then
    sys_fail "wayland;xcb with an X display alone: a line of stderr starts with ':': $(head -c 600 "$SYS_WORK/clock.stderr")"
fi
rob_stop_clock

# An X server that takes only clients with its cookie.
cookies=$SYS_WORK/cookies
# Made first, or xauth says it made them.
: >"$cookies"
: >"$SYS_WORK/wrong-cookie"
xauth -q -f "$cookies" add :0 . "$(cookie)"
shown=$DISPLAY
guarded=""
# Other X servers come and go on this machine, and one may take the number this one picked.
for attempt in 1 2 3; do
    if display_xvfb "$SYS_WORK/xvfb-auth-$attempt.log" -auth "$cookies"; then
        SYS_PIDS+=("$DISPLAY_PID")
        guarded=$DISPLAY
        break
    fi
    sys_log "the X server with a cookie did not start (attempt $attempt), trying again"
done
export DISPLAY=$shown
[[ -n $guarded ]] || sys_die "the X server with a cookie did not start (see $SYS_WORK/xvfb-auth-*.log)"
xauth -q -f "$SYS_WORK/wrong-cookie" add "$guarded" . "$(cookie)"
for xauthority in /nonexistent "$SYS_WORK/wrong-cookie"; do
    name="XAUTHORITY=$xauthority"
    # What the server answers any client, as xdpyinfo hears it.
    reason=$(DISPLAY=$guarded XAUTHORITY=$xauthority xdpyinfo 2>&1 >/dev/null | head -n 1) &&
        sys_die "$name: xdpyinfo could open $guarded: the server lets anyone in"
    sys_start_clock "DISPLAY=$guarded" "XAUTHORITY=$xauthority" "$CLOCK"
    sys_wait_clock_exit 10
    fails_with "$name" "${PREFIX}the X server of $guarded refused the connection: $reason"
done

# Too little memory for Qt's platform plugin. The clock is held before Qt loads it, reading a
# qt.conf beside it that is a fifo, while its address space is limited to what it has then and a
# few megabytes more, fewer than the plugin and its libraries map.
if rob_has_asan "$CLOCK"; then
    sys_log "too little memory: not tried, AddressSanitizer needs all the address space it can get"
else
    mkdir "$SYS_WORK/bin"
    cp "$CLOCK" "$SYS_WORK/bin/orvanta"
    mkfifo "$SYS_WORK/bin/qt.conf"
    ln "$SYS_WORK/bin/qt.conf" "$SYS_WORK/conf-fifo"
    sys_start_clock "$SYS_WORK/bin/orvanta"
    if rob_wait_fifo_open "$SYS_CLOCK_PID" 10; then
        vm=$(awk '/^VmSize:/ { print $2 }' "/proc/$SYS_CLOCK_PID/status")
        prlimit --pid "$SYS_CLOCK_PID" --as=$(((vm + 3 * 1024) * 1024))
        # Read as empty, and gone for the reads after this one.
        rm "$SYS_WORK/bin/qt.conf"
        : >"$SYS_WORK/conf-fifo"
        sys_wait_clock_exit 10
        fails_with "too little memory" "${PREFIX}not enough memory for Qt's platform plugin: Cannot allocate memory*"
    else
        sys_fail "too little memory: the clock is not held reading qt.conf within 10 s"
        sys_stop_clock
    fi
fi
