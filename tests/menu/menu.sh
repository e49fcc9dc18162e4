# Helpers for the context-menu and about-box tests, on top of ../system/lib.sh (sourced first).
# Windows are told apart by the process that owns them, so a stray window of another program on
# the display never counts.

readonly MENU_CAPTION='^Zovodivazora Orvanta$'
readonly MENU_ITEMS=4
# The pixels of the hands and their marks: the face picture has neither colour around the dial's
# centre, so they come from the hands alone.
readonly MENU_HAND_COLOURS="0 0 0 255 255 0"

# Visible windows of the clock process, one id a line, in increasing order.
menu_visible() {
    desk find "pid=$SYS_CLOCK_PID" || true
    [[ -z $DESK_REPLY ]] || printf '%s\n' ${DESK_REPLY}
}

# All visible windows of the clock process with that caption, one id a line.
menu_own() {
    desk find "name=$1" "pid=$SYS_CLOCK_PID" || true
    [[ -z $DESK_REPLY ]] || printf '%s\n' ${DESK_REPLY}
}

menu_override_redirect() { desk override "$1" && [[ $DESK_REPLY == yes ]]; }

# menu_at ID DX DY: the screen point at (DX, DY) in the window's client area.
menu_at() {
    local x y
    read -r x y _ <<<"$(sys_client "$1")"
    echo $((x + $2)) $((y + $3))
}

# menu_wait_popup SECONDS KNOWN_IDS: prints the id of a new visible popup (override-redirect)
# window of the clock process, one not among the known ones (a list of ids).
menu_wait_popup() {
    local known
    known=$(printf '%s,' $2)
    desk wait-find "$1" "pid=$SYS_CLOCK_PID" override=yes "not=$known" || return 1
    echo "$DESK_REPLY"
}

# menu_open X Y: right click at that screen point; prints the id of the menu window that opens
# (a new, visible, override-redirect window of the clock process) once it is drawn, one line of
# text an item (within 2 s; open.sh checks the lines).
menu_open() {
    local before menu w h
    before=$(menu_visible)
    xdotool mousemove "$1" "$2" click 3
    if ! menu=$(menu_wait_popup 3 "$before"); then
        # What was on the screen instead, which window the server had under the pointer (where
        # the click went), and what the clock did with it, for the report. A screenshot that
        # fails must not hide the rest.
        desk shot "$(desk_print root)" "$SYS_WORK/no-menu-at-$1-$2.png" >/dev/null ||
            sys_log "no screenshot of the screen: $DESK_REPLY"
        sys_log "the pointer: $(xdotool getmouselocation 2>&1); the clock's windows: $(menu_visible | paste -sd ' ' -)"
        sys_log "the clock's last menu news: $(grep '^menu' "$SYS_TRACE" | tail -n 4 | paste -sd ';' -)"
        return 1
    fi
    read -r _ _ w h <<<"$(sys_client "$menu")"
    desk wait-bands "$menu" "$SYS_WORK/menu-drawn.png" 2 "3,0,$((w - 6)),$h" "$MENU_ITEMS" || true
    echo "$menu"
}

# menu_item MENU INDEX: the screen point at the middle of item INDEX (0 = top). The items share
# the menu's height equally; open.sh checks that this is where their captions are.
menu_item() {
    local x y w h
    read -r x y w h <<<"$(sys_client "$1")"
    local step=$((h / MENU_ITEMS))
    echo $((x + w / 2)) $((y + $2 * step + step / 2))
}

# menu_choose MENU INDEX BUTTON: moves onto the item and clicks once the menu shows it under the
# pointer, as a hand waits to see it lit; succeeds once the menu has closed. Fails with 2 when the
# menu closed before the choice, with 1 when it stays open after it.
menu_choose() {
    local x y mx my mw mh step band digest
    read -r x y <<<"$(menu_item "$1" "$2")"
    read -r mx my mw mh <<<"$(sys_client "$1")"
    step=$((mh / MENU_ITEMS))
    band=0,$(($2 * step)),$mw,$step
    desk shot "$1" "$SYS_WORK/menu-unlit.png" || return 2
    desk digest "$SYS_WORK/menu-unlit.png" "$band"
    digest=$DESK_REPLY
    xdotool mousemove "$x" "$y" mousemove $((x + 1)) "$y"
    if ! desk wait-changed "$1" "$SYS_WORK/menu-lit.png" 2 "$band" "$digest"; then
        sys_viewable "$1" || return 2
        sys_log "the menu did not light item $2 under the pointer within 2 s; clicking all the same"
    fi
    xdotool click "$3"
    sys_wait_gone "$1" 3
}

# menu_open_choose X Y INDEX BUTTON WHAT: opens the menu at (X, Y) and chooses an item; a failed
# step is reported with WHAT and makes the call fail.
menu_open_choose() {
    local menu rc=0
    menu=$(menu_open "$1" "$2") || { sys_fail "$5: no menu opened on a right click at ($1,$2)"; return 1; }
    menu_choose "$menu" "$3" "$4" || rc=$?
    case $rc in
        0) ;;
        2) sys_fail "$5: the menu opened at ($1,$2) closed again before item $3 could be chosen"; return 1 ;;
        *) sys_fail "$5: the menu stayed open after clicking item $3"; return 1 ;;
    esac
}

# menu_rows PNG WIDTH: one line per item of a menu screenshot, the checksum of its dark pattern in
# the leftmost WIDTH columns (an item's caption starts at the left whatever the menu's width).
menu_rows() {
    local h step i
    desk size "$1"
    read -r _ h <<<"$DESK_REPLY"
    step=$((h / MENU_ITEMS))
    for ((i = 0; i < MENU_ITEMS; i++)); do
        desk dark "$1" 2 $((i * step + 1)) $(($2 - 1)) $(((i + 1) * step - 2))
        read -r _ _ _ sum <<<"$DESK_REPLY"
        echo "$sum"
    done
}

# menu_hand_pixels PNG: pure black and pure yellow pixels within 60 px of the dial's centre.
menu_hand_pixels() {
    # shellcheck disable=SC2086
    desk_print count "$1" dial:60 $MENU_HAND_COLOURS
}

# menu_wait_hands ID NAME SECONDS: screenshots NAME until the hands are drawn; fails if they are
# not within SECONDS. Prints the last screenshot's path.
menu_wait_hands() {
    local png=$SYS_WORK/$2.png rc=0
    # shellcheck disable=SC2086
    desk wait-pixels "$1" "$png" "$3" dial:60 40 $MENU_HAND_COLOURS || rc=$?
    echo "$png"
    return "$rc"
}

# menu_check_ticking ID WHAT: the hands are drawn and the second hand moves: the dial changes
# within two seconds of a screenshot showing the hands (a tick comes every second).
menu_check_ticking() {
    local first second digest
    if ! first=$(menu_wait_hands "$1" "${2// /-}-a" 1.5); then
        sys_fail "$2: no hands around the dial's centre within 1.5 s ($first)"
        return
    fi
    desk digest "$first" dial:150
    digest=$DESK_REPLY
    second=$SYS_WORK/${2// /-}-b.png
    if ! desk wait-changed "$1" "$second" 2 dial:150 "$digest"; then
        sys_fail "$2: the dial did not change in 2 s: the clock is not ticking ($first, $second)"
    elif (($(menu_hand_pixels "$second") < 40)); then
        sys_fail "$2: the hands are gone from the second screenshot ($second)"
    else
        sys_pass "$2: hands drawn and ticking"
    fi
}

# menu_check_same WHAT EXPECTED ACTUAL LABEL: reports whether two values are equal.
menu_check_same() {
    if [[ $2 == "$3" ]]; then
        sys_pass "$1: $4 unchanged ($3)"
    else
        sys_fail "$1: $4 was $2, now $3"
    fi
}

# menu_start_clock BINARY: the clock running from a fixed time; sets MENU_CLOCK to the window's
# id once it has been framed, its width rule has settled and its hands are drawn.
menu_start_clock() {
    sys_start_clock_at "@2026-03-14 10:10:40" ${MENU_CLOCK_ENV:-} "$1"
    if ! MENU_CLOCK=$(sys_wait_window "$MENU_CAPTION" 10 own); then
        local id states=""
        desk find "pid=$SYS_CLOCK_PID" all || true
        for id in $DESK_REPLY; do
            states+=" $id \"$(sys_caption "$id")\" viewable: $(desk_print viewable "$id");"
        done
        sys_die "no visible clock window within 10 s; windows of the process:${states:- none}"
    fi
    sys_wait_framed "$MENU_CLOCK" 5 || sys_die "the window manager did not frame the clock within 5 s"
    desktop_free "$MENU_CLOCK"
    sys_settle "$MENU_CLOCK" 5 >/dev/null ||
        sys_die "the clock's width did not settle within 5 s of showing: $(sys_outer "$MENU_CLOCK")"
    menu_wait_hands "$MENU_CLOCK" started 3 >/dev/null || sys_die "no hands drawn within 3 s of showing"
}
