# Helpers for the context-menu and about-box tests, on top of ../system/lib.sh (sourced first).
# Windows are told apart by the process that owns them, so a stray window of another program on
# the display never counts. Window ids are compared as numbers: xdotool prints them in decimal,
# xprop in hexadecimal.

readonly MENU_CAPTION='^Zovodivazora Orvanta$'
readonly MENU_ITEMS=4

# Visible windows of the clock process, one id a line.
menu_visible() { xdotool search --onlyvisible --pid "$SYS_CLOCK_PID" 2>/dev/null | sort -n || true; }

# All visible windows of the clock process with that caption, one id a line.
menu_own() { xdotool search --all --onlyvisible --pid "$SYS_CLOCK_PID" --name "$1" 2>/dev/null | sort -n || true; }

# "X Y W H": the client area on the screen.
menu_client() {
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
                             /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }'
}

# "X Y W H": the window with the frame the window manager drew around it (_NET_FRAME_EXTENTS).
menu_frame() {
    local x y w h l r t b
    read -r x y w h <<<"$(menu_client "$1")"
    read -r l r t b <<<"$(sys_frame "$1")"
    echo $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}

# "W H" of the screen.
menu_screen() { xwininfo -root | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }'; }

# The window's _NET_WM_STATE atoms, space-separated.
menu_net_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | sed -n 's/.* = //p' | tr -d , || true; }
menu_has_state() { [[ " $(menu_net_state "$1") " == *" $2 "* ]]; }

# ICCCM state: Normal, Iconic, Withdrawn, or nothing when the property is missing.
menu_wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state:/ { print $3 }' || true; }

menu_override_redirect() { xwininfo -id "$1" 2>/dev/null | grep -q 'Override Redirect State: yes'; }

# menu_above A B: whether the window manager stacks A above B.
menu_above() { desktop_stacked_above "$@"; }

# menu_at ID DX DY: the screen point at (DX, DY) in the window's client area.
menu_at() {
    local x y
    read -r x y _ <<<"$(menu_client "$1")"
    echo $((x + $2)) $((y + $3))
}

# menu_open X Y: right click at that screen point; prints the id of the menu window that opens
# (a new, visible, override-redirect window of the clock process).
menu_open() {
    local before end id
    before=$(menu_visible)
    xdotool mousemove "$1" "$2"
    sleep 0.15
    xdotool click 3
    end=$(sys_deadline 3)
    while :; do
        for id in $(menu_visible); do
            grep -qx "$id" <<<"$before" && continue
            menu_override_redirect "$id" && { echo "$id"; return 0; }
        done
        sys_before "$end" || return 1
        sleep 0.05
    done
}

# menu_item MENU INDEX: the screen point at the middle of item INDEX (0 = top). The items share
# the menu's height equally; open.sh checks that this is where their captions are.
menu_item() {
    local x y w h
    read -r x y w h <<<"$(menu_client "$1")"
    local step=$((h / MENU_ITEMS))
    echo $((x + w / 2)) $((y + $2 * step + step / 2))
}

# menu_choose MENU INDEX BUTTON: moves onto the item, lingers as a hand would, clicks; succeeds
# once the menu has closed.
menu_choose() {
    local x y
    read -r x y <<<"$(menu_item "$1" "$2")"
    xdotool mousemove "$x" "$y"
    sleep 0.15
    xdotool mousemove $((x + 1)) "$y"
    sleep 0.15
    xdotool click "$3"
    sys_wait_gone "$1" 3
}

# menu_open_choose X Y INDEX BUTTON WHAT: opens the menu at (X, Y) and chooses an item; a failed
# step is reported with WHAT and makes the call fail.
menu_open_choose() {
    local menu
    menu=$(menu_open "$1" "$2") || { sys_fail "$5: no menu opened on a right click at ($1,$2)"; return 1; }
    menu_choose "$menu" "$3" "$4" || { sys_fail "$5: the menu stayed open after clicking item $3"; return 1; }
}

# menu_rows PNG WIDTH: one line per item of a menu screenshot, the checksum of its dark pattern in
# the leftmost WIDTH columns (an item's caption starts at the left whatever the menu's width).
menu_rows() {
    local h step i
    h=$(identify -format '%h' "$1")
    step=$((h / MENU_ITEMS))
    for ((i = 0; i < MENU_ITEMS; i++)); do
        sys_dark_region "$1" 2 $((i * step + 1)) $(($2 - 1)) $(((i + 1) * step - 2)) | awk '{ print $4 }'
    done
}

# The dial's centre in a client area of W x H (the design centre, scaled as the clock scales it).
menu_dial_centre() { sys_dial --centre "$1" "$2"; }

# menu_hand_pixels PNG: pure black and pure yellow pixels within 60 px of the dial's centre. The
# face picture has neither colour there, so they come from the hands and their marks alone.
menu_hand_pixels() {
    local w h cx cy
    read -r w h <<<"$(identify -format '%w %h' "$1")"
    read -r cx cy <<<"$(menu_dial_centre "$w" "$h")"
    convert "$1" -crop "121x121+$((cx - 60))+$((cy - 60))" +repage -depth 8 rgb:- |
        od -An -v -tu1 -w3 | awk '$0 ~ /^ *0 +0 +0$/ || $0 ~ /^ *255 +255 +0$/ { n++ } END { print n + 0 }'
}

# menu_wait_hands ID NAME SECONDS: screenshots NAME until the hands are drawn; fails if they are
# not within SECONDS. Prints the last screenshot's path.
menu_wait_hands() {
    local end png
    end=$(sys_deadline "$3")
    while :; do
        png=$(sys_shot "$1" "$2")
        (($(menu_hand_pixels "$png") >= 40)) && { echo "$png"; return 0; }
        sys_before "$end" || { echo "$png"; return 1; }
        sleep 0.1
    done
}

# menu_check_ticking ID WHAT: the hands are drawn and the second hand moves: two screenshots of
# the dial 1.2 s apart differ.
menu_check_ticking() {
    local first second w h cx cy a b
    if ! first=$(menu_wait_hands "$1" "${2// /-}-a" 1.5); then
        sys_fail "$2: no hands around the dial's centre within 1.5 s ($first)"
        return
    fi
    sleep 1.2
    second=$(sys_shot "$1" "${2// /-}-b")
    read -r w h <<<"$(identify -format '%w %h' "$first")"
    read -r cx cy <<<"$(menu_dial_centre "$w" "$h")"
    a=$(convert "$first" -crop "301x301+$((cx - 150))+$((cy - 150))" +repage -depth 8 rgb:- | md5sum)
    b=$(convert "$second" -crop "301x301+$((cx - 150))+$((cy - 150))" +repage -depth 8 rgb:- | md5sum)
    if [[ $a == "$b" ]]; then
        sys_fail "$2: the dial did not change in 1.2 s: the clock is not ticking ($first, $second)"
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
# id once it has been framed and has settled (the width rule runs shortly after the first
# placement).
menu_start_clock() {
    sys_start_clock_at "@2026-03-14 10:10:40" "$1"
    local end
    if ! MENU_CLOCK=$(sys_wait_window "$MENU_CAPTION" 10 own); then
        local id states=""
        for id in $(xdotool search --pid "$SYS_CLOCK_PID" 2>/dev/null); do
            states+=" $(printf '0x%x' "$id") \"$(sys_caption "$id")\" $(xwininfo -id "$id" | sed -n 's/.*Map State: //p');"
        done
        sys_die "no visible clock window within 10 s; windows of the process:${states:- none}"
    fi
    sys_wait_framed "$MENU_CLOCK" 5 || sys_die "the window manager did not frame the clock within 5 s"
    desktop_free "$MENU_CLOCK"
    sleep 1.5 # past the width rule and the first ticks
}
