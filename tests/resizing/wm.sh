# Helpers for the resizing tests, sourced after ../system/lib.sh: the width the clock must take for
# a height, where each window manager's grips are, pointer drags on the frame, and waits for the
# window manager's answers and the clock's width rule.

# The outer width that goes with an outer height, as the clock computes it.
wm_rule_width() { sys_dial --rule-width "$1"; }

# wm_maximized_frame: "LEFT TOP W H", where the window manager puts the frame of a maximized
# window, learnt from a window of another program (most fill the work area with it; IceWM puts the
# borders off screen). Fails when the window manager does not maximize windows, or the probe.
wm_maximized_frame() {
    local probe id outer="" mark
    desktop_maximizes || return 1
    desktop_probe orvanta-maximize-probe +200+200 5
    probe=$DESKTOP_PROBE_PID id=$DESKTOP_PROBE_ID
    if [[ -n $id ]]; then
        desktop_free "$id"
        mark=$(desk_print configures "$id")
        wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
        # Marked maximized and configured to its new size, in whichever order.
        if desk wait-atom "$id" _NET_WM_STATE _NET_WM_STATE_MAXIMIZED_VERT yes 5 &&
            desk wait-configured "$id" "$mark" 5; then
            desk wm-sync 5 || true
            outer=$(sys_outer "$id")
        fi
    fi
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    [[ -n $outer ]] && echo "$outer"
}

# wm_start_clock TIME CLOCK: a display with its window manager (unless the test started one) and
# the clock frozen at TIME; sets WM_ID to the clock window once the window manager has framed it
# and its width has settled.
wm_start_clock() {
    [[ -n $SYS_DESK_PID ]] || sys_start_display
    sys_start_clock_at "$1" "$2"
    # Generous: the tests share two cores with builds.
    WM_ID=$(sys_wait_window '^Zovodivazora Orvanta$' 20) || sys_die "the clock window did not appear within 20 s"
    sys_wait_framed "$WM_ID" 10 || sys_die "the window manager did not frame the clock within 10 s"
    # A tiling window manager's user floats the clock once it shows in its tile, where the width
    # rule learns how the window manager answers.
    if desktop_tiles; then
        sys_settle "$WM_ID" 5 >/dev/null || sys_die "the clock did not settle in its tile: $(sys_outer "$WM_ID")"
    fi
    desktop_free "$WM_ID"
    sys_settle "$WM_ID" 5 >/dev/null ||
        sys_die "the clock window's geometry did not settle after showing: $(sys_outer "$WM_ID")"
}

# wm_resize ID CLIENT_W CLIENT_H [SECONDS]: asks for that client size as a program would (a
# configure request) and waits for the window manager's answer, whatever size it grants.
wm_resize() {
    local mark
    mark=$(desk_print configures "$1")
    xdotool windowsize "$1" "$2" "$3"
    desk wait-configured "$1" "$mark" "${4:-5}"
}

# wm_place ID CLIENT_X CLIENT_Y CLIENT_W CLIENT_H: puts the client area there (the width then
# follows the height) and waits until it is there and settled: the starting point of a case, so
# that each case is independent of the one before. The size is set first and the window moved
# once its width is corrected. A window manager places either the frame or the client at the
# position asked for, as the window's gravity says; where the client lands tells which, and a
# second request puts it in place.
wm_place() {
    local x y
    xdotool windowsize "$1" "$4" "$5"
    desk wait-client "$1" 5 "h=$5" ||
        sys_die "asked for a client area of height $5, the window stays at $(sys_client "$1") (x y width height)"
    # Long: mutter under Wayland, on a loaded machine, answered the width rule's request 5 s late
    # right after restoring the window.
    sys_settle "$1" 20 >/dev/null || sys_die "the window did not settle after resizing it: $(sys_outer "$1")"
    read -r x y _ <<<"$(sys_client "$1")"
    if [[ "$x $y" != "$2 $3" ]]; then
        wm_move "$1" "$2" "$3"
        read -r x y _ <<<"$(sys_client "$1")"
        [[ "$x $y" == "$2 $3" ]] || wm_move "$1" $((2 * $2 - x)) $((2 * $3 - y))
    fi
    desk wait-client "$1" 5 "x=$2" "y=$3" ||
        sys_die "asked for the client area at ($2,$3), the window stays at $(sys_client "$1") (x y width height)"
    sys_settle "$1" 5 >/dev/null || sys_die "the window did not settle after moving it: $(sys_outer "$1")"
}

# wm_move ID X Y: asks for the window to move there and waits for the window manager's answer.
wm_move() {
    local mark
    mark=$(desk_print configures "$1")
    desktop_move "$1" "$2" "$3"
    desk wait-configured "$1" "$mark" 5 || sys_log "no answer from the window manager to a move within 5 s"
}

# wm_press_move X Y DX DY: presses button 1 at (X, Y) and moves the pointer by (DX, DY) in two
# steps, each handled by the window manager before the next.
wm_press_move() {
    xdotool mousemove "$1" "$2" mousedown 1
    desk wm-sync 5 || true
    xdotool mousemove $(($1 + $3 / 3)) $(($2 + $4 / 3))
    desk wm-sync 5 || true
    xdotool mousemove $(($1 + $3)) $(($2 + $4))
    desk wm-sync 5 || true
}

# wm_grip ID EDGE: how many pixels outward from the frame's outermost visible row or column
# (left, right, top or bottom; for a corner such as top-left, from the corner pixel along both)
# a press starts a resize of that edge, in WM_GRIP, and the cursor the window manager shows over
# that place, in WM_GRIP_CURSOR (as `desk cursor` tells it; empty where it is the one shown away
# from the window, or unknown). Window managers put their grips in different places (on the
# visible border, or in an invisible band just outside it), so it is learnt by trying: press,
# move outward while holding the button (the clock corrects nothing while a button is held), see
# whether the size followed, during the drag or on release, once the window manager has handled
# the pointer. Learnt once per edge; fails when no place within 8 pixels resizes the window, as
# when the window manager resizes only from its corners or a handle.
declare -A WM_GRIPS=()
WM_GRIP="" WM_GRIP_CURSOR=""
wm_grip() {
    local id=$1 edge=$2 off l t w h x y dx dy before during outside shown
    if [[ -n ${WM_GRIPS[$edge]:-} ]]; then
        IFS='|' read -r WM_GRIP WM_GRIP_CURSOR <<<"${WM_GRIPS[$edge]}"
        return 0
    fi
    for off in 0 4 8 -3; do
        read -r l t w h <<<"$(sys_outer "$id")"
        x=$((l + w / 2)) y=$((t + h / 2)) dx=0 dy=0
        [[ $edge == *left* ]] && x=$((l - off)) dx=-30
        [[ $edge == *right* ]] && x=$((l + w - 1 + off)) dx=30
        [[ $edge == top* ]] && y=$((t - off)) dy=-30
        [[ $edge == bottom* ]] && y=$((t + h - 1 + off)) dy=30
        before=$(sys_client_size "$id")
        # The cursor well outside the window, then over the grip, read before the press: one the
        # press then proves was shown by a frame that knew where its grips were.
        xdotool mousemove $((x + dx * 4 / 3)) $((y + dy * 4 / 3))
        desk wm-sync 5 || true
        outside=$(desk_print cursor) || outside=""
        xdotool mousemove "$x" "$y"
        desk wm-sync 5 || true
        shown=$(desk_print cursor) || shown=""
        wm_press_move "$x" "$y" "$dx" "$dy"
        # Read while the button is held, when the clock corrects nothing: after the release its
        # correction may already have put back a side border's drag.
        during=$(sys_client_size "$id")
        # Window managers that draw only an outline while dragging (fluxbox) resize on release.
        xdotool mouseup 1
        desk wm-sync 5 || true
        if [[ $during != "$before" || $(sys_client_size "$id") != "$before" ]]; then
            sys_settle "$id" 5 >/dev/null || true
            [[ $shown == "$outside" ]] && shown=""
            WM_GRIP=$off WM_GRIP_CURSOR=$shown
            WM_GRIPS[$edge]="$off|$shown"
            return 0
        fi
    done
    return 1
}

# wm_drag X Y DX DY [REST [CURSOR]]: presses button 1 at (X, Y), moves the pointer by (DX, DY) in
# ten steps, each handled by the window manager before the next, and releases it. With REST, the
# pointer rests half-way, holding the button, until the clock's width rule has run and put its
# correction off because the button is held. With CURSOR (the grip's, from wm_grip), the press
# waits until the window manager shows it at (X, Y), as a user sees that a border is ready to
# drag: mutter's frame answers the pointer from the frame's former size for a while after a
# resize, after its answer to a round trip, and a press on the new border then does nothing.
wm_drag() {
    local x=$1 y=$2 dx=$3 dy=$4 rest=${5:-} cursor=${6:-} i lines
    if [[ -n $cursor ]]; then
        xdotool mousemove "$x" "$y"
        desk wait-cursor "$x" "$y" "$cursor" 5 ||
            sys_log "the window manager did not show the cursor $cursor at ($x,$y) within 5 s: $DESK_REPLY"
    fi
    xdotool mousemove "$x" "$y" mousedown 1
    desk wm-sync 5 || true
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((x + i * dx / 10)) $((y + i * dy / 10))
        desk wm-sync 5 || true
        if [[ -n $rest && $i == 5 ]]; then
            desk trace-lines "$SYS_TRACE"
            lines=$DESK_REPLY
            desk wait-trace 5 "$SYS_TRACE" "$lines" "width waits" ||
                sys_log "the width rule did not run during the drag's rest within 5 s"
        fi
    done
    xdotool mouseup 1
    desk wm-sync 5 || true
}

# wm_title_point ID: screen point "X Y" in the middle of the title bar (the frame's top band);
# fails when the frame has none.
wm_title_point() {
    local l t w h top
    read -r l t w h <<<"$(sys_outer "$1")"
    read -r _ _ top _ <<<"$(sys_frame "$1")"
    ((top >= 10)) || return 1
    echo "$((l + w / 2)) $((t + top / 2))"
}

# wm_configures ID SECONDS: how many ConfigureNotify events the window gets in that time.
wm_configures() { desk_print count-configures "$1" "$2"; }

# wm_expect CASE "L T W H" "L T W H": passes when the measured outer geometry (second) is the
# expected one (first), else reports both.
wm_expect() {
    if [[ $3 == "$2" ]]; then
        sys_pass "$1: outer geometry $3"
    else
        sys_fail "$1: outer geometry (left top width height) is $3, expected $2"
    fi
}
