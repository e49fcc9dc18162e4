# The about box, the fourth item: a box captioned "A propos", frame and all centred on the screen,
# transient for the clock and above other windows, naming the product. Each choice opens one more
# box, exactly over the last; OK closes the box clicked, Enter closes a fresh box, Escape does
# not, Alt+F4 (the window manager's binding) does. The clock ticks on meanwhile.
#
# usage: about.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/menu.sh"
readonly CLOCK=$1
sys_begin menu-about 50
sys_start_display
menu_start_clock "$CLOCK"
clock=$MENU_CLOCK

# The box is centred on the screen, where the clock starts; the clock goes to the top-left corner
# so its dial stays in view while boxes are open.
mark=$(desk_print configures "$clock")
desktop_move "$clock" 0 0
desk wait-configured "$clock" "$mark" 3 || sys_die "the window manager did not move the clock to the top-left corner"
sys_settle "$clock" 3 >/dev/null || sys_die "the clock did not settle at the top-left corner: $(sys_outer "$clock")"
read -r px py <<<"$(menu_at "$clock" 60 80)"
read -r sw sh <<<"$(sys_screen)"
# The font the clock sees, whatever fonts the machine has besides.
product_font=$(FONTCONFIG_FILE=$SYS_FONTS_CONF fc-match -f '%{file}' 'Sans Serif:bold')

# open_box NAME: chooses the fourth item and prints the id of the box that appears (one that was
# not there before).
open_box() {
    local before
    before=$(menu_own '^A propos$')
    menu_open_choose "$px" "$py" 3 1 "$1" || return 1
    if ! desk wait-find 3 "name=^A propos\$" "pid=$SYS_CLOCK_PID" "not=$(printf '%s,' $before)"; then
        sys_fail "$1: no new box captioned \"A propos\" within 3 s"
        return 1
    fi
    echo "$DESK_REPLY"
}

# Dark extent of a line of text in a picture: "WIDTH GAP_START": its width and where its widest
# inner blank run (the space between the words) starts, both in pixels.
text_profile() { desk_print text-profile "$1" "$2"; }

# check_box NAME ID: caption, owner, stacking state, centring.
check_box() {
    local caption owner end
    caption=$(sys_caption "$2")
    [[ $caption == "A propos" ]] || sys_fail "$1: caption \"$caption\""
    owner=$(desk_print window-property "$2" WM_TRANSIENT_FOR || true)
    if [[ -n $owner ]] && ((owner == clock)); then
        sys_pass "$1: transient for the clock"
    else
        sys_fail "$1: WM_TRANSIENT_FOR is \"$owner\", expected the clock $clock"
    fi
    sys_wait_framed "$2" 3 || { sys_fail "$1: never framed by the window manager"; return; }
    # The box asks again to stay on top once it is framed (some window managers drop the state a
    # transient window is mapped with): the state is there once the window manager has seen that.
    if ! desktop_keeps_above; then
        sys_log "$1: $SYS_WM keeps no window above others (no _NET_WM_STATE_ABOVE); the state not checked"
    elif desk wait-atom "$2" _NET_WM_STATE _NET_WM_STATE_ABOVE yes 3; then
        sys_pass "$1: _NET_WM_STATE_ABOVE"
    else
        sys_fail "$1: _NET_WM_STATE is \"$(sys_net_state "$2")\", expected _NET_WM_STATE_ABOVE"
    fi
    # The box centres itself again once it learns the size of its frame: wait for it to get there.
    local fx fy fw fh
    read -r _ _ fw fh <<<"$(sys_outer "$2")"
    local ex=$(((sw - fw) / 2)) ey=$(((sh - fh) / 2)) cx cy
    if desktop_tiles; then
        desk wait-client "$2" 3 "x=$ex" "y=$ey" || true
    else
        desk wait-outer "$2" 3 "x=$ex" "y=$ey" tolerance=1 || true
    fi
    read -r fx fy fw fh <<<"$(sys_outer "$2")"
    read -r cx cy _ <<<"$(sys_client "$2")"
    if ((fx - ex <= 1 && ex - fx <= 1 && fy - ey <= 1 && ey - fy <= 1)); then
        sys_pass "$1: frame ${fw}x$fh at ($fx,$fy), centred on the ${sw}x$sh screen"
    elif desktop_tiles && ((cx == ex && cy == ey)); then
        # A tiling window manager places a floating window's client area where the frame was
        # asked for.
        sys_pass "$1: client area at ($cx,$cy), where the frame centred on the ${sw}x$sh screen was asked for ($SYS_WM places the client there)"
    else
        sys_fail "$1: frame ${fw}x$fh at ($fx,$fy); centred on the ${sw}x$sh screen it would be at ($ex,$ey) (frame extents $(sys_frame "$2"))"
    fi
}

# ok_button ID: the middle of the box's OK button on the screen (it sits at 111,213, 77x27).
ok_button() { menu_at "$1" $((111 + 77 / 2)) $((213 + 27 / 2)); }

# gone ID SECONDS: the box is no longer shown.
gone() { sys_wait_gone "$1" "$2"; }

if box1=$(open_box "first box"); then
    check_box "first box" "$box1"

    # The product line, right of the emblem, names the product. It is compared with the same text
    # drawn by ImageMagick in the font fontconfig gives for a bold sans serif: same width and the
    # same place for the space between the words, to within a few pixels. The box draws itself a
    # moment after it is mapped (under kwin on a loaded machine, after it was framed and centred):
    # the line is read once it shows the box's background (Qt's window colour), not the black of a
    # window not drawn yet.
    desk wait-pixels "$box1" "$SYS_WORK/about.png" 3 118,22,170,15 1000 239 239 239 ||
        sys_log "first box: the product line shows no background of the box within 3 s"
    png=$(sys_shot "$box1" about)
    convert -background white -fill black -font "$product_font" -density 72 -pointsize 11 \
        label:"Zovodivazora Orvanta" "$SYS_WORK/product-expected.png"
    read -r got_w got_gap <<<"$(text_profile "$png" 118,22,170,15)"
    read -r want_w want_gap <<<"$(text_profile "$SYS_WORK/product-expected.png" all)"
    if ((got_w - want_w <= 3 && want_w - got_w <= 3 && got_gap - want_gap <= 3 && want_gap - got_gap <= 3)); then
        sys_pass "first box: product line ${got_w} px wide, word gap at $got_gap: as \"Zovodivazora Orvanta\""
    else
        sys_fail "first box: product line ${got_w} px wide, word gap at $got_gap; \"Zovodivazora Orvanta\" would be $want_w px, gap at $want_gap ($png)"
    fi

    menu_check_ticking "$clock" "one box open"

    if box2=$(open_box "second box"); then
        check_box "second box" "$box2"
        f1=$(sys_outer "$box1") f2=$(sys_outer "$box2")
        c1=$(sys_client "$box1") c2=$(sys_client "$box2")
        if [[ $f1 == "$f2" && $c1 == "$c2" ]]; then
            sys_pass "two boxes exactly on top of each other ($f1)"
        else
            sys_fail "two boxes: frames $f1 and $f2, client areas $c1 and $c2: expected the same"
        fi
        desktop_stacked_above "$box2" "$box1" || sys_fail "the second box is not above the first: $(desk_print stacking)"

        # OK on the top box closes that one only.
        read -r ox oy <<<"$(ok_button "$box2")"
        xdotool mousemove "$ox" "$oy" click 1
        if gone "$box2" 2; then
            sys_pass "OK closed the box on top"
        else
            sys_fail "the box on top is still there after clicking its OK button at ($ox,$oy)"
        fi
        # Whatever the click did, the box has done it once it answers a ping.
        desk ping "$box1" 3 || true
        if sys_viewable "$box1"; then
            sys_pass "the other box stays"
        else
            sys_fail "clicking OK on the top box closed the other box too"
        fi

        # Enter on the remaining, untouched box.
        sys_key "$box1" Return
        if gone "$box1" 2; then sys_pass "Enter closed a fresh box"; else sys_fail "Enter did not close a fresh box"; fi
    fi

    # Escape does nothing; Alt+F4 closes the box, not the clock.
    if box3=$(open_box "third box"); then
        sys_key "$box3" Escape
        # The box answers a ping once it has handled the key before it.
        desk ping "$box3" 3 || sys_fail "the box did not answer a ping within 3 s of Escape"
        if sys_viewable "$box3"; then
            sys_pass "Escape left the box open"
        else
            sys_fail "Escape closed the box"
            # Alt+F4 must not reach the clock instead.
            box3=$(open_box "fourth box") || box3=""
        fi
    fi
    if [[ -n ${box3:-} ]]; then
        desktop_close_key "$box3"
        if gone "$box3" 2; then sys_pass "Alt+F4 closed the box"; else sys_fail "Alt+F4 did not close the box"; fi
        # Had the key closed the clock as well, the clock would have done so before this answer.
        desk ping "$clock" 3 || true
        if sys_alive "$SYS_CLOCK_PID" && [[ -n $(menu_own "$MENU_CAPTION") ]]; then
            menu_check_ticking "$clock" "after the boxes"
        else
            sys_fail "the clock window is gone after Alt+F4 on the about box"
        fi
    fi
fi

[[ -s $SYS_WORK/clock.stderr ]] && sys_fail "the clock wrote to stderr: $(head -c 300 "$SYS_WORK/clock.stderr")"
true
