# The stay-on-top switch under weston, through XWayland: weston puts the visible frame of a new X
# window where the window was asked to be, whatever gravity the window asks for, and counts an
# invisible shadow in its frame window, so a new window asked for where the old client area was
# came (6, 27) pixels lower right at each switch. Four switches, there and back twice, leave the
# client area where it was, at the same size, and the item's caption names the next switch each
# time. The menu is worked through the accessibility bus, as a screen reader works it: weston here
# has no input devices (see ../system/weston.sh).
#
# usage: ontop_weston.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/../system/weston.sh"
source "$(dirname "$0")/../access/access.sh"
source "$(dirname "$0")/menu.sh"
readonly CLOCK=$1
# Every wait ends on the event that answers it; a message through the accessibility bus can take
# seconds on a loaded machine.
readonly LIMIT=20
sys_begin menu-ontop-weston 90
sys_start_bus
weston_start
export DISPLAY=$WESTON_X_DISPLAY
sys_bus_environment DISPLAY
access_announce_reader
access_start_driver
sys_start_clock_at "@2026-03-14 10:10:40" "$CLOCK"
clock=$(sys_wait_window "$MENU_CAPTION" "$LIMIT" own) || sys_die "no clock window within $LIMIT s"
sys_wait_framed "$clock" 5 || sys_die "weston did not frame the clock within 5 s"
# weston makes the frame at the screen's top-left corner, the client area inside it at the
# frame's left and top, and moves it once it has placed the window.
read -r left _ top _ <<<"$(sys_frame "$clock")"
desk wait-client "$clock" 5 not "x=$left" "y=$top" >/dev/null ||
    sys_die "weston did not place the clock within 5 s: client area at $DESK_REPLY"
sys_wait_lines "$SYS_TRACE" "width rests" 1 5 || sys_die "the clock's width rule did not come to rest within 5 s"
spi face "$SYS_CLOCK_PID" "$LIMIT" || sys_die "the clock's face never got a name: $(access_reply | tr '\n' '|')"
read -r cx cy cw ch <<<"$(sys_client "$clock")"
sys_log "weston placed the clock's client area at $cx,$cy ($cw x $ch), frame $(sys_frame "$clock")"

# switch N CAPTION: opens the menu, checks that its third item reads CAPTION, chooses it, and
# waits for the new window at the old client area's place and size.
switch() {
    local n=$1 caption=$2 third id
    if ! spi show-menu "$LIMIT"; then
        sys_fail "switch $n: no menu: $(access_reply | tr '\n' '|')"
        return 1
    fi
    third=$(access_reply | sed -n 3p)
    if [[ $third == "menu-item $caption" ]]; then
        sys_pass "switch $n: the third item reads \"$caption\""
    else
        sys_fail "switch $n: the third item reads \"${third#menu-item }\", expected \"$caption\""
    fi
    spi press "${third#menu-item }" "$LIMIT" || { sys_fail "switch $n: the menu stayed open: $(access_reply)"; return 1; }
    # The switch gives the clock a new window.
    if ! desk wait-find "$LIMIT" "name=$MENU_CAPTION" "pid=$SYS_CLOCK_PID" "not=$clock,"; then
        sys_fail "switch $n: no new clock window within $LIMIT s"
        return 1
    fi
    id=$DESK_REPLY
    sys_wait_framed "$id" 5 || sys_fail "switch $n: weston did not frame the new window within 5 s"
    # weston makes the frame at the screen's corner and moves it where it places the window.
    if desk wait-client "$id" 5 "x=$cx" "y=$cy" "w=$cw" "h=$ch"; then
        sys_pass "switch $n: client area at $cx,$cy, $cw x $ch, as before"
    else
        sys_fail "switch $n: client area at $DESK_REPLY (x y w h), expected $cx $cy $cw $ch"
    fi
    clock=$id
}

switch 1 "Avant plan" &&
    switch 2 "Fenêtre normale" &&
    switch 3 "Avant plan" &&
    switch 4 "Fenêtre normale" || true
if spi show-menu "$LIMIT"; then
    third=$(access_reply | sed -n 3p)
    [[ $third == "menu-item Avant plan" ]] && sys_pass "after four switches the third item reads \"Avant plan\"" ||
        sys_fail "after four switches the third item reads \"${third#menu-item }\", expected \"Avant plan\""
else
    sys_fail "after four switches: no menu: $(access_reply | tr '\n' '|')"
fi

sys_alive "$SYS_CLOCK_PID" || sys_fail "the clock ended during the test"
[[ -s $SYS_WORK/clock.stderr ]] && sys_fail "the clock wrote to stderr: $(head -c 300 "$SYS_WORK/clock.stderr")"
true
