# What the real screen reader says of the clock: Debian's Orca, in a session of its own, its
# speech read from its debug log (the lines "SPEECH OUTPUT: '...'", written whether or not a
# synthesizer is there to speak them). The user starts the clock and hears the time and the date;
# waits, and hears the new minute, once; opens the menu with Orca's right click on the face and the
# about box from it, and hears the product's version; reads the box's memo; closes the box; and
# right-clicks the face through Orca again, which must leave the clock running.
#
# usage: orca.sh ORVANTA

# Orca refuses to start beside another Orca of the same user, and other tests, or the user's own
# screen reader, may run one: this test runs in a process namespace of its own, where no other
# process is seen, and everything in it ends with it.
if [[ -z ${ORVANTA_ORCA_NAMESPACE:-} ]]; then
    command -v unshare >/dev/null || { echo "ERROR: unshare is not installed (package util-linux)" >&2; exit 1; }
    as_root=()
    ((EUID == 0)) || as_root=(--user --map-root-user)
    ORVANTA_ORCA_NAMESPACE=1 exec unshare "${as_root[@]}" --pid --fork --mount-proc bash "$0" "$@"
fi

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/../robustness/robust.sh"
source "$(dirname "$0")/access.sh"
readonly CLOCK=$1
readonly CAPTION="Zovodivazora Orvanta"
# How long Orca may take to answer: every wait ends on the line that answers it. On a loaded
# machine Orca takes seconds to start, and a right click waits out the accessibility registry's
# timeouts (below).
readonly LIMIT=30
sys_begin access-orca 150
sys_start_display
access_announce_reader
command -v orca >/dev/null || sys_die "orca is not installed (package orca; scripts/run-tests installs it)"

# Orca writes its log in blocks of 8 KiB unless the log is a terminal: it runs on a terminal of its
# own (script), which copies every line to the log at once.
readonly ORCA_LOG=$SYS_WORK/orca.log
: >"$ORCA_LOG"
sys_spawn "$SYS_WORK/orca.out" script -qfec "stty -onlcr; exec orca --debug-file=/dev/tty" "$ORCA_LOG"
ORCA_PID=$SYS_SPAWNED

# speech: what Orca has said so far, one phrase a line (a phrase of several lines by its first).
speech() {
    sed -n "/ - SPEECH OUTPUT: '/{s/^.* - SPEECH OUTPUT: '//; s/' \{0,1\}\[\{0,1\}{'established'.*\$//; s/'\$//; p}" "$ORCA_LOG"
}
mark() { speech | wc -l; }
# said_since MARK: what Orca said after its first MARK phrases.
said_since() { speech | tail -n +$(($1 + 1)); }
said() { said_since "$1" | tr '\n' '|'; }
# said_match MARK PATTERN: whether Orca said a phrase matching PATTERN (a glob) after MARK.
said_match() {
    local line
    while IFS= read -r line; do
        # shellcheck disable=SC2053 # a pattern, meant to match as one
        [[ $line == $2 ]] && return 0
    done < <(said_since "$1")
    return 1
}
# heard MARK PATTERN SECONDS: waits until Orca has said a phrase matching PATTERN after MARK.
heard() {
    local end
    end=$(sys_deadline "$3")
    until said_match "$1" "$2"; do
        sys_alive "$ORCA_PID" || sys_die "Orca has ended (see $ORCA_LOG and $SYS_WORK/orca.out)"
        sys_before "$end" || return 1
        desk wait-lines 0.5 "$ORCA_LOG" "SPEECH OUTPUT" $(($(grep -c "SPEECH OUTPUT" "$ORCA_LOG") + 1)) || true
    done
}

heard 0 "Screen reader on." "$LIMIT" || sys_die "Orca did not start within $LIMIT s: $(tail -c 400 "$ORCA_LOG")"

# --- The clock starts at 14:08:57 on Sunday 1 March 2026 in a 12-hour locale, its wall clock held
# there until Orca has presented it.
rc_file=$SYS_WORK/faketime.rc
rob_set_clock "$rc_file" "2026-03-01 14:08:57"
rob_start_clock_file "$rc_file" LANG=en_US.UTF-8 "$CLOCK"
clock=$(sys_wait_window "^$CAPTION\$" "$LIMIT" own) || sys_die "no clock window within $LIMIT s"
if heard 0 "2:08 PM image*" "$LIMIT" && heard 0 "Sun 1*" 5; then
    sys_pass "the clock's window got the focus: Orca said \"$(said 0)\""
else
    sys_fail "the time and the date on the focus: Orca said \"$(said 0)\""
fi

# --- The minute turns, no key pressed.
before=$(mark)
ticks=$(grep -c '^hands' "$SYS_TRACE" || true)
rob_set_clock "$rc_file" "@2026-03-01 14:08:58"
if heard "$before" "2:09 PM*" 10; then
    # Three ticks after it: no second word of the same minute.
    at=$(grep -c '^hands' "$SYS_TRACE" || true)
    sys_wait_lines "$SYS_TRACE" "hands" $((at + 3)) 10 || sys_fail "the clock stopped ticking after 14:09"
    spoken=$(said_since "$before" | grep -c "2:09 PM" || true)
    if ((spoken == 1)); then
        sys_pass "the new minute, once: Orca said \"$(said "$before")\""
    else
        sys_fail "the new minute: Orca said \"$(said "$before")\", the time $spoken times"
    fi
else
    sys_fail "the new minute: after $(( $(grep -c '^hands' "$SYS_TRACE" || true) - ticks )) ticks Orca said \"$(said "$before")\""
fi

# orca_right_click: Orca's "right click" on the item it presents (the face, which has the focus),
# then a question the accessibility registry answers after every click it was asked for: Orca asks
# it for the click, and when Orca's key handler and the registry wait on each other it gives up
# after a timeout, tries a second click a pixel away, and the registry makes both once free.
orca_right_click() {
    local menus
    menus=$(grep -c '^menu shown' "$SYS_TRACE" || true)
    xdotool key KP_Multiply
    sys_wait_lines "$SYS_TRACE" "menu shown" $((menus + 1)) "$LIMIT" || return 1
    timeout "$LIMIT" /usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' ||
        sys_log "the accessibility registry did not answer"
}
clicks_asked() { grep -c "EVENT SYNTHESIZER: Generating b3c" "$ORCA_LOG" || true; }

# --- The menu through Orca's right click, and the about box from it.
before=$(mark)
if orca_right_click; then
    sys_pass "Orca's right click opened the menu ($(clicks_asked) click(s) asked for)"
    xdotool key Up
    if heard "$before" "A propos*" "$LIMIT"; then
        box_mark=$(mark)
        xdotool key Return
        if heard "$box_mark" "A propos dialog*" "$LIMIT" && heard "$box_mark" "OK push button*" 5; then
            announced=$(said_since "$box_mark" | grep "^A propos dialog" | head -1)
            if [[ $announced == *"$CAPTION, Version 1.1"* ]]; then
                sys_pass "the about box announced: \"$announced\""
            else
                sys_fail "the about box announced as \"$announced\": no \"$CAPTION, Version 1.1\""
            fi
        else
            sys_fail "no about box spoken: Orca said \"$(said "$box_mark")\""
        fi
        box=$(sys_wait_window '^A propos$' "$LIMIT" own) || sys_die "no about box window"
        # The memo, read as the user tabs to it and reads its line and the whole text.
        memo_mark=$(mark)
        xdotool key Tab
        heard "$memo_mark" "*text*" "$LIMIT" || sys_fail "the memo: Orca said \"$(said "$memo_mark")\""
        line_mark=$(mark)
        xdotool key KP_8
        heard "$line_mark" "8*" "$LIMIT" || sys_fail "reading the memo's line: Orca said nothing"
        xdotool key KP_Add
        if heard "$line_mark" "*contact@vudido.example*" "$LIMIT"; then
            sys_pass "the memo read: \"$(said "$line_mark")\""
        else
            sys_fail "the memo read: Orca said \"$(said "$line_mark")\""
        fi
        # Back to OK, which closes the box.
        ok_mark=$(mark)
        xdotool key Tab
        heard "$ok_mark" "OK push button*" "$LIMIT" || sys_fail "back on OK: Orca said \"$(said "$ok_mark")\""
        xdotool key Return
        sys_wait_gone "$box" "$LIMIT" || sys_fail "OK did not close the about box"
        heard "$ok_mark" "2:* PM image*" "$LIMIT" || sys_fail "back on the clock: Orca said \"$(said "$ok_mark")\""
    else
        sys_fail "Up in the menu: Orca said \"$(said "$before")\""
    fi
else
    sys_fail "Orca's right click opened no menu: Orca said \"$(said "$before")\""
fi

# --- Orca's right click on the face again, after the menu and the box: its clicks leave the
# clock running, with its menu open; Escape closes it.
asked=$(clicks_asked)
if orca_right_click; then
    hidden=$(grep -c '^menu hidden' "$SYS_TRACE" || true)
    xdotool key Escape
    if sys_wait_lines "$SYS_TRACE" "menu hidden" $((hidden + 1)) "$LIMIT" && sys_alive "$SYS_CLOCK_PID"; then
        sys_pass "after Orca's right click ($(($(clicks_asked) - asked)) click(s) asked for) the clock runs, its menu open until Escape"
    else
        sys_fail "after Orca's right click ($(($(clicks_asked) - asked)) click(s) asked for): the clock $(sys_alive "$SYS_CLOCK_PID" && echo "runs, its menu not closed by Escape" || echo "has ended")"
    fi
else
    sys_fail "Orca's second right click: $(sys_alive "$SYS_CLOCK_PID" && echo "no menu" || echo "the clock has ended")"
fi

sys_alive "$SYS_CLOCK_PID" || sys_fail "the clock has ended"
[[ -s $SYS_WORK/clock.stderr ]] && sys_fail "the clock wrote to stderr: $(head -c 600 "$SYS_WORK/clock.stderr")"
true
