# What a screen reader gets of the clock, read through a real accessibility bus with a screen
# reader announced on it: the window, the face named by the time to the minute in the user's
# locale and described by its date; one name change when the minute turns, none in the seconds
# before it; the face's show-menu action opening the context menu at the dial's centre, its items
# read and pressed; the about box read aloud and closed with its OK button.
#
# usage: atspi.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/../robustness/robust.sh"
source "$(dirname "$0")/access.sh"
readonly CLOCK=$1
readonly CAPTION="Zovodivazora Orvanta"
# How long an answer may take: every wait ends on the event that answers it, and under the
# sanitizer pass's load (four tests at a time beside a build) a message can take seconds to
# travel from this test through the accessibility bus to the clock and back.
readonly LIMIT=20
sys_begin access-atspi 60
sys_start_display
access_announce_reader
access_start_driver

# expect WHAT WANTED: the values of the last answer are WANTED (one a line).
expect() {
    local got
    got=$(access_reply)
    if [[ $got == "$2" ]]; then
        sys_pass "$1: $(tr '\n' '|' <<<"$got")"
    else
        sys_fail "$1: got \"$(tr '\n' '|' <<<"$got")\", expected \"$(tr '\n' '|' <<<"$2")\""
    fi
}

# --- A 12-hour locale, the clock stopped at 14:08:37 on Sunday 1 March 2026: the tree, the menu,
# the about box.
sys_start_clock_at "2026-03-01 14:08:37" LANG=en_US.UTF-8 "$CLOCK"
clock=$(sys_wait_window "^$CAPTION\$" "$LIMIT" own) || sys_die "no clock window within $LIMIT s"
spi face "$SYS_CLOCK_PID" "$LIMIT" || sys_die "the clock's face never got a name: $(access_reply | tr '\n' '|')"
expect "tree" "0 application orvanta
1 frame $CAPTION
2 image 2:08 PM"
spi name
expect "en_US: name and description" "2:08 PM
Sun 1"

# The menu opens at the dial's centre: where the hands meet at the size the window has settled at.
sys_settle "$clock" 5 >/dev/null || sys_die "the clock's width did not settle: $(sys_outer "$clock")"
before=$(desk find "pid=$SYS_CLOCK_PID" && printf '%s,' $DESK_REPLY)
if spi show-menu "$LIMIT"; then
    expect "menu items" "menu-item Fermer
menu-item Icone
menu-item Avant plan
menu-item A propos"
    if desk wait-find 3 "pid=$SYS_CLOCK_PID" override=yes "not=$before"; then
        popup=$DESK_REPLY
        read -r cx cy cw ch <<<"$(sys_client "$clock")"
        read -r dx dy <<<"$(sys_dial --centre "$cw" "$ch")"
        read -r mx my _ <<<"$(sys_client "$popup")"
        if ((mx == cx + dx && my == cy + dy)); then
            sys_pass "the menu's top-left corner is at the dial's centre ($mx,$my)"
        else
            sys_fail "the menu's top-left corner is at ($mx,$my), the dial's centre at ($((cx + dx)),$((cy + dy)))"
        fi
    else
        sys_fail "AT-SPI saw the menu show, the X server no menu window"
    fi

    if spi press "A propos" "$LIMIT"; then
        sys_pass "pressing \"A propos\" closed the menu"
        if spi wait-dialog "A propos" "$LIMIT"; then
            texts=$(access_reply)
            for wanted in "label $CAPTION, Version 1.1" "label Version 1.1" "push-button OK"; do
                grep -qxF "$wanted" <<<"$texts" || sys_fail "about box: no \"$wanted\" among $(tr '\n' '|' <<<"$texts")"
            done
            memo=$(grep '^text ' <<<"$texts" || true)
            if [[ $(wc -l <<<"$memo") -eq 4 && $(tail -1 <<<"$memo") =~ ^text\ [^@\ ]+@[^@\ ]+$ ]]; then
                sys_pass "about box: the memo's four lines read, the last an address"
            else
                sys_fail "about box: the memo reads \"$(tr '\n' '|' <<<"$memo")\", expected four lines, the last an address"
            fi
            box=$(sys_wait_window '^A propos$' "$LIMIT" own) || sys_fail "AT-SPI saw the about box, the X server no window \"A propos\""
            if spi press-button OK "$LIMIT"; then
                if [[ -z ${box:-} ]] || sys_wait_gone "$box" "$LIMIT"; then
                    sys_pass "pressing OK closed the about box"
                else
                    sys_fail "pressing OK hid the box for AT-SPI, but its window is still mapped"
                fi
            else
                sys_fail "pressing OK: $(access_reply)"
            fi
        else
            sys_fail "no about box after pressing \"A propos\": $(access_reply)"
        fi
    else
        sys_fail "pressing \"A propos\": $(access_reply)"
    fi
else
    sys_fail "show-menu: $(access_reply | tr '\n' '|'); what the clock did with its menu: $(grep '^menu' "$SYS_TRACE" | tr '\n' '|')"
fi
sys_stop_clock

# --- The C locale, whose short time format has seconds; the clock set to 14:08:57, held there
# until the screen reader has found it, then let run over the minute.
rc_file=$SYS_WORK/faketime.rc
rob_set_clock "$rc_file" "2026-03-01 14:08:57"
rob_start_clock_file "$rc_file" "$CLOCK"
spi face "$SYS_CLOCK_PID" "$LIMIT" || sys_die "the clock's face never got a name: $(access_reply | tr '\n' '|')"
spi name
expect "C: name and description" "14:08
Sun 1"
spi reset
mark=$(grep -c '^hands' "$SYS_TRACE" || true)
rob_set_clock "$rc_file" "@2026-03-01 14:08:58"
sys_wait_lines "$SYS_TRACE" "date 2026-03-01T14:09:" 1 5 || sys_die "the clock never wrote the date of 14:09:00"
# Two more ticks: the tick of the minute and at least one after it have come and gone.
ticks=$(grep -c '^hands' "$SYS_TRACE" || true)
sys_wait_lines "$SYS_TRACE" "hands" $((ticks + 2)) 5 || sys_die "the clock stopped ticking"
ahead=$(($(sed -n '/^date 2026-03-01T14:09:/q; p' "$SYS_TRACE" | grep -c '^hands' || true) - mark))
((ahead >= 1)) || sys_die "no tick between 14:08:58 and the minute: nothing to hear there"
spi name-changes
expect "name changes over the minute, after $ahead tick(s) in the seconds before it" "1
14:09"

[[ -s $SYS_WORK/clock.stderr ]] && sys_fail "the clock wrote to stderr: $(head -c 300 "$SYS_WORK/clock.stderr")"
true
