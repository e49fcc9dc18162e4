# The stay-on-top switch, the third item: "Avant plan" puts the clock above normal windows
# (_NET_WM_STATE_ABOVE) where it was, with its size and caption, hands back at once; the item then
# reads otherwise ("Fenêtre normale") and choosing it puts the clock back among normal windows.
# Another program's window (xmessage, which takes the focus as most programs do) is raised over the
# clock to see the stacking.
#
# usage: ontop.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/menu.sh"
readonly CLOCK=$1
sys_begin menu-ontop 50
command -v xmessage >/dev/null || sys_die "xmessage is not installed (package x11-utils)"
sys_start_display
menu_start_clock "$CLOCK"
clock=$MENU_CLOCK
read -r cx cy cw _ <<<"$(sys_client "$clock")"

# The other window overlaps the clock's top-left corner, away from the dial and from where the
# menu opens.
xmessage -geometry "160x160+$((cx - 60))+$((cy - 40))" -name orvanta-other "another program" \
    >"$SYS_WORK/other.log" 2>&1 &
SYS_PIDS+=($!)
# xmessage sets no _NET_WM_PID; its resource name tells it.
desk wait-find 10 'instance=^orvanta-other$' || sys_die "xmessage did not appear"
other=$DESK_REPLY
# A tiling window manager keeps floating windows above tiled ones: both float, as the clock does.
sys_wait_framed "$other" 5 || sys_die "the window manager did not take xmessage"
desktop_free "$other"

# Without the switch a normal window does go over the clock; otherwise the check after it would
# prove nothing.
desktop_raise "$other"
desktop_stacked_above "$other" "$clock" ||
    sys_die "raising the other window did not put it above the normal clock: $(desk_print stacking)"

frame0=$(sys_outer "$clock")
client0=$(sys_client "$clock")
caption0=$(sys_caption "$clock")

# Where the menu is opened: in the clock's top-right part, away from the dial and from the other
# window. Read anew each time: the switch gives the clock a new window, which a tiling window
# manager places where it likes.
menu_point() { menu_at "$clock" $((cw - 160)) 40; }

# menu_rows_of MENU NAME: screenshot of the open menu, the checksums of its items' captions.
menu_rows_of() {
    local png
    png=$(sys_shot "$1" "$2")
    menu_rows "$png" 100
}

# choose_switch NAME BUTTON ROWS_VAR WIDTH_VAR: opens the menu, keeps its item checksums and width,
# chooses the third item.
choose_switch() {
    local menu px py
    read -r px py <<<"$(menu_point)"
    menu=$(menu_open "$px" "$py") || { sys_fail "$1: no menu opened on a right click at ($px,$py)"; return 1; }
    printf -v "$3" '%s' "$(menu_rows_of "$menu" "menu-$1")"
    local width
    read -r _ _ width _ <<<"$(sys_client "$menu")"
    printf -v "$4" '%s' "$width"
    menu_choose "$menu" 2 "$2" || { sys_fail "$1: the menu stayed open after clicking the third item"; return 1; }
}

# wait_clock NAME WANT_ABOVE: finds the clock window again (the switch re-creates it) once it is
# visible with or without _NET_WM_STATE_ABOVE; then checks place, size and caption.
wait_clock() {
    local id=""
    if ! desktop_keeps_above; then
        desk wait-find 3 "name=$MENU_CAPTION" "pid=$SYS_CLOCK_PID" && id=$DESK_REPLY || true
    elif [[ $2 == yes ]]; then
        desk wait-find 3 "name=$MENU_CAPTION" "pid=$SYS_CLOCK_PID" && id=$DESK_REPLY &&
            desk wait-atom "$id" _NET_WM_STATE _NET_WM_STATE_ABOVE yes 3 || true
    else
        desk wait-find 3 "name=$MENU_CAPTION" "pid=$SYS_CLOCK_PID" && id=$DESK_REPLY &&
            desk wait-atom "$id" _NET_WM_STATE _NET_WM_STATE_ABOVE no 3 || true
    fi
    if [[ -z $id ]]; then
        sys_fail "$1: no visible clock window 3 s later"
        return 1
    fi
    clock=$id
    sys_wait_framed "$clock" 3 || sys_fail "$1: the window manager did not frame the new window within 3 s"
    # The switch gives the clock a new window, which a tiling window manager tiles like any new
    # one; its user floats it again.
    desktop_tiles && desktop_free "$clock"
    # The hands of the old window may be gone; the next tick, within a second, draws them again.
    local png
    if png=$(menu_wait_hands "$clock" "$1-hands" 1.2); then
        sys_pass "$1: hands drawn within 1.2 s of the window coming back"
    else
        sys_fail "$1: no hands 1.2 s after the window came back ($png)"
    fi
    if ! desktop_keeps_above; then
        sys_log "$1: $SYS_WM keeps no window above others (no _NET_WM_STATE_ABOVE); the state not checked"
    elif [[ $2 == yes ]]; then
        if sys_has_state "$clock" _NET_WM_STATE_ABOVE; then
            sys_pass "$1: _NET_WM_STATE_ABOVE set"
        else
            sys_fail "$1: _NET_WM_STATE is \"$(sys_net_state "$clock")\", expected _NET_WM_STATE_ABOVE"
        fi
    elif sys_has_state "$clock" _NET_WM_STATE_ABOVE; then
        sys_fail "$1: _NET_WM_STATE_ABOVE still set"
    else
        sys_pass "$1: _NET_WM_STATE_ABOVE removed"
    fi
    # Had the new window come up at another size, the width rule would ask for its width now.
    sys_settle "$clock" 3 >/dev/null || sys_fail "$1: the width did not settle within 3 s: $(sys_outer "$clock")"
    if desktop_tiles; then
        sys_log "$1: $SYS_WM places the new window itself"
    else
        menu_check_same "$1" "$frame0" "$(sys_outer "$clock")" "frame (x y w h)"
        menu_check_same "$1" "$client0" "$(sys_client "$clock")" "client area (x y w h)"
    fi
    menu_check_same "$1" "$caption0" "$(sys_caption "$clock")" "caption"
}

# On top. (choose_switch sets rows_* and width_* through printf -v.)
# shellcheck disable=SC2154
if choose_switch on-top 1 rows_normal width_normal && wait_clock on-top yes; then
    menu_check_ticking "$clock" "on top"
    desktop_raise "$other"
    if ! desktop_keeps_above; then
        sys_log "on top: $SYS_WM keeps no window above others (no _NET_WM_STATE_ABOVE); stacking not checked"
    elif ! desktop_raises; then
        sys_log "on top: $SYS_WM raises no window on request; stacking not checked"
    elif desktop_stacked_above "$clock" "$other"; then
        sys_pass "on top: the clock stays above the other window raised by the user"
    else
        sys_fail "on top: the other window went above the clock: $(desk_print stacking)"
    fi

    # The item now offers the way back: the third caption changed (to the longer "Fenêtre
    # normale"), the other three did not.
    if choose_switch back 3 rows_top width_top && wait_clock back no; then
        mapfile -t a <<<"$rows_normal"
        mapfile -t b <<<"$rows_top"
        if [[ ${a[0]} == "${b[0]}" && ${a[1]} == "${b[1]}" && ${a[3]} == "${b[3]}" ]]; then
            sys_pass "on top: first, second and fourth captions unchanged"
        else
            sys_fail "on top: the first, second or fourth caption changed (menu-on-top.png, menu-back.png)"
        fi
        if [[ ${a[2]} != "${b[2]}" ]] && ((width_top > width_normal)); then
            sys_pass "on top: the third caption changed and the menu widened ($width_normal -> $width_top px)"
        else
            sys_fail "on top: expected the third caption to change to a longer one; menu $width_normal -> $width_top px wide (menu-on-top.png, menu-back.png)"
        fi
        menu_check_ticking "$clock" "normal again"
        desktop_raise "$other"
        if ! desktop_raises; then
            sys_log "normal again: $SYS_WM raises no window on request; stacking not checked"
        elif desktop_stacked_above "$other" "$clock"; then
            sys_pass "normal again: the other window raised by the user goes above the clock"
        else
            sys_fail "normal again: the clock still stays above the other window: $(desk_print stacking)"
        fi

        # And the item reads as at first again.
        read -r px py <<<"$(menu_point)"
        if menu=$(menu_open "$px" "$py"); then
            rows_again=$(menu_rows_of "$menu" menu-again)
            if [[ $rows_again == "$rows_normal" ]]; then
                sys_pass "normal again: the menu reads as at first"
            else
                sys_fail "normal again: the menu's captions differ from the first time (menu-on-top.png, menu-again.png)"
            fi
            xdotool key --clearmodifiers Escape
            sys_wait_gone "$menu" 2 || sys_fail "Escape did not close the menu"
        else
            sys_fail "normal again: no menu opened on a right click at ($px,$py)"
        fi
    fi
fi

sys_alive "$SYS_CLOCK_PID" || sys_fail "the clock ended during the test"
[[ -s $SYS_WORK/clock.stderr ]] && sys_fail "the clock wrote to stderr: $(head -c 300 "$SYS_WORK/clock.stderr")"
true
