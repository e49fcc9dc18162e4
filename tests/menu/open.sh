# Opening the context menu with the right button, as a user would: the press alone opens nothing,
# the release opens the menu with its top-left corner at the pointer, wherever on the face; four
# items, one caption per equal share of the menu's height. Then "Icone" (the second item)
# iconifies the clock, and restoring it gives back the same place and size, hands ticking.
#
# usage: open.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/menu.sh"
readonly CLOCK=$1
sys_begin menu-open 45
sys_start_display
menu_start_clock "$CLOCK"
clock=$MENU_CLOCK
read -r _ _ cw ch <<<"$(sys_client "$clock")"

# Points of the face, in the client area: near the top-left corner and towards the bottom-right,
# on the screen with room for the menu (i3 may float the clock at its tiled height, past the
# screen's bottom edge).
read -r screen_w screen_h <<<"$(sys_screen)"
for place in "40 60" "$((cw - 170)) $((ch - 120))"; do
    # shellcheck disable=SC2086 # two numbers
    read -r px py <<<"$(menu_at "$clock" $place)"
    ((px <= screen_w - 170)) || px=$((screen_w - 170))
    ((py <= screen_h - 120)) || py=$((screen_h - 120))
    before=$(menu_visible)
    before_class=$(desk_print find class=^orvanta\$)
    xdotool mousemove "$px" "$py" mousedown 3
    # The clock has handled the press, and done whatever it does with it, once it answers a ping.
    desk ping "$clock" 3 || sys_fail "($px,$py): the clock did not answer a ping within 3 s of the press"
    if [[ $(menu_visible) != "$before" || $(desk_print find class=^orvanta\$) != "$before_class" ]]; then
        sys_fail "($px,$py): a window opened on the right-button press, before the release"
    else
        sys_pass "($px,$py): the press alone opens nothing"
    fi
    xdotool mouseup 3
    if ! menu=$(menu_wait_popup 3 "$before"); then
        sys_fail "($px,$py): no menu opened on the release"
        continue
    fi
    menu_override_redirect "$menu" || sys_fail "($px,$py): the window that opened is not a popup (not override-redirect)"
    read -r mx my mw mh <<<"$(sys_client "$menu")"
    if [[ "$mx $my" == "$px $py" ]]; then
        sys_pass "($px,$py): the menu's top-left corner is at the pointer"
    else
        sys_fail "($px,$py): the menu's top-left corner is at ($mx,$my), the pointer at ($px,$py)"
    fi

    # One caption per equal share of the height, in the middle of it: where menu_choose clicks.
    # Looked at once the menu is drawn: as many lines of text as items, within 2 s.
    png=$SYS_WORK/menu-$px-$py.png
    desk wait-bands "$menu" "$png" 2 "3,0,$((mw - 6)),$mh" "$MENU_ITEMS" || true
    step=$((mh / MENU_ITEMS))
    bands=$(desk_print dark-bands "$png" "3,0,$((mw - 6)),$mh" | tr ' ' '\n' | tr '-' ' ')
    if (($(grep -c . <<<"$bands") != MENU_ITEMS)) || ((mh % MENU_ITEMS > 1)); then
        sys_fail "($px,$py): expected $MENU_ITEMS captions in a ${mw}x$mh menu, found text rows $(paste -sd ' ' <<<"$bands" | tr ' ' ,) ($png)"
    else
        i=0 misplaced=""
        while read -r from to; do
            slot_mid=$((i * step + step / 2))
            (((from + to) / 2 - slot_mid <= 3 && slot_mid - (from + to) / 2 <= 3)) ||
                misplaced+=" item $i: rows $from-$to, expected around $slot_mid;"
            i=$((i + 1))
        done <<<"$bands"
        if [[ -n $misplaced ]]; then
            sys_fail "($px,$py): captions off their share of the menu:$misplaced ($png)"
        else
            sys_pass "($px,$py): four captions, one in the middle of each quarter of the ${mh}-pixel menu"
        fi
    fi
    # An open menu holds the keyboard; the key goes to it whichever window has the focus.
    xdotool key --clearmodifiers Escape
    sys_wait_gone "$menu" 2 || sys_fail "($px,$py): Escape did not close the menu"
done

# Shown at scale 1 on X, the ticks run on a thread of their own, which draws the hands itself.
if sys_wait_tick_thread shown 3; then
    sys_pass "shown: the ticks run on their own thread"
else
    sys_fail "shown: the ticks did not leave the event loop"
fi

# "Icone", the second item, chosen with the left button.
read -r frame_before <<<"$(sys_outer "$clock")"
read -r client_before <<<"$(sys_client "$clock")"
read -r px py <<<"$(menu_at "$clock" 60 80)"
iconifies=yes
desktop_iconifies || iconifies=no
if [[ $iconifies == no ]]; then
    # A window manager without an iconic state ignores the request: the clock goes on as it was.
    if menu_open_choose "$px" "$py" 1 1 "Icone"; then
        sys_log "$SYS_WM does not iconify windows; the clock must stay as it was"
        # Once the clock has sent its request and the window manager has handled it.
        desk ping "$clock" 3 || true
        desk wm-sync 3 || true
        sys_settle "$clock" 3 >/dev/null || true
        menu_check_same "Icone, not iconified by $SYS_WM" "$frame_before" "$(sys_outer "$clock")" "frame (x y w h)"
        menu_check_same "Icone, not iconified by $SYS_WM" "$client_before" "$(sys_client "$clock")" "client area (x y w h)"
        menu_check_ticking "$clock" "Icone, not iconified by $SYS_WM"
    fi
elif menu_open_choose "$px" "$py" 1 1 "Icone"; then
    # Long limits for the window manager's answers to minimizing and restoring: on two loaded
    # cores mutter under Wayland took 6 to 7 s for one.
    desk wait-wm-state "$clock" Iconic 20 || true
    state=$(sys_wm_state "$clock")
    if [[ $state == Iconic ]]; then
        sys_pass "Icone: WM_STATE Iconic"
    else
        sys_fail "Icone: WM_STATE is \"$state\", expected Iconic"
    fi
    if desk wait-atom "$clock" _NET_WM_STATE _NET_WM_STATE_HIDDEN yes 1; then
        sys_pass "Icone: _NET_WM_STATE_HIDDEN"
    else
        sys_fail "Icone: _NET_WM_STATE is \"$(sys_net_state "$clock")\", expected _NET_WM_STATE_HIDDEN"
    fi
    # Some window managers keep an iconified window mapped (for previews); it is hidden all the
    # same. Any other window of the clock must be gone.
    left=$(menu_visible | grep -vx "$clock" || true)
    [[ -z $left ]] || sys_fail "Icone: windows of the clock still visible: $left"
    # Unmapped, the window is no longer shown: its next tick hands the ticks to their own thread,
    # which its showing again ends. A window left mapped, shown or in a frame that is not (kwin
    # under Wayland, now and then), is still shown as far as the clock can tell, and ticks on.
    hidden_ticks=no
    map_state=$(xwininfo -id "$clock" 2>/dev/null | awk '/Map State:/ { print $3 }')
    if [[ $map_state != IsUnMapped ]]; then
        sys_log "Icone: $SYS_WM keeps the iconified window mapped (${map_state:-state unknown})"
    elif sys_wait_hidden_ticks 5; then
        hidden_ticks=yes
        sys_pass "Icone: the ticks run on their own thread"
    else
        sys_fail "Icone: the ticks did not leave the event loop within 5 s of minimizing"
    fi

    # Restored by the user through the window manager (as from a task bar).
    xdotool windowactivate "$clock" 2>/dev/null || true
    desk wait-wm-state "$clock" Normal 20 || true
    desk wait-viewable "$clock" 20 || true
    # Where it was, once the window manager has brought it back; and had the clock's width rule
    # run while it was iconic, it would ask now.
    sys_wait_outer "$clock" 3 "$frame_before" || true
    sys_settle "$clock" 3 >/dev/null || true
    state=$(sys_wm_state "$clock")
    [[ $state == Normal ]] || sys_fail "restored: WM_STATE is \"$state\", expected Normal"
    sys_has_state "$clock" _NET_WM_STATE_HIDDEN && sys_fail "restored: still _NET_WM_STATE_HIDDEN"
    menu_check_same restored "$frame_before" "$(sys_outer "$clock")" "frame (x y w h)"
    menu_check_same restored "$client_before" "$(sys_client "$clock")" "client area (x y w h)"
    menu_check_ticking "$clock" restored
    if [[ $hidden_ticks == yes ]] && sys_hidden_ticks; then
        sys_fail "restored: the ticks still run as while hidden"
    fi
    sys_tick_thread shown || sys_fail "restored: the ticks do not run on their own thread, drawing"
fi

sys_alive "$SYS_CLOCK_PID" || sys_fail "the clock ended during the test"
[[ -s $SYS_WORK/clock.stderr ]] && sys_fail "the clock wrote to stderr: $(head -c 300 "$SYS_WORK/clock.stderr")"
true
