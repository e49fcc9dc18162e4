# The menu while another program has the keyboard focus: a window of another program appears and
# takes the focus, as new windows do, and the user right-clicks the clock at once and chooses "A
# propos". The menu must open and stay open for the choice: the about box appears. Qt lets a
# window stay active for a moment after another one took the focus, and a menu opened in that
# moment used to close again as soon as Qt let go.
#
# usage: focus.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/menu.sh"
readonly CLOCK=$1
sys_begin menu-focus 40
command -v xmessage >/dev/null || sys_die "xmessage is not installed (package x11-utils)"
sys_start_display
menu_start_clock "$CLOCK"
clock=$MENU_CLOCK
read -r cx cy cw ch <<<"$(sys_client "$clock")"
read -r px py <<<"$(menu_at "$clock" $((cw - 160)) $((ch - 120)))"

# case | how the other program's window gets the focus
readonly CASES=(
    "a new window takes the focus|new"
    "the user activates the other window|activate"
)
n=0
for case in "${CASES[@]}"; do
    IFS='|' read -r name how <<<"$case"
    n=$((n + 1))
    # Over the clock's top-left corner, away from where the menu opens.
    xmessage -geometry "160x120+$((cx - 60))+$((cy - 40))" -name "orvanta-other-$n" "another program" \
        >"$SYS_WORK/other-$n.log" 2>&1 &
    SYS_PIDS+=($!)
    other_pid=$!
    desk wait-find 10 "instance=^orvanta-other-$n\$" || sys_die "$name: xmessage did not appear"
    other=$DESK_REPLY
    sys_wait_framed "$other" 5 || sys_die "$name: the window manager did not take xmessage"
    desktop_free "$other"
    [[ $how == activate ]] && desktop_raise "$other"
    # New windows get the focus from most window managers; where not, the user gives it.
    desk wait-focus "$other" 2 || { desktop_raise "$other"; desk wait-focus "$other" 3; } ||
        sys_die "$name: the other window did not get the focus: $DESK_REPLY"

    # At once, as a user who clicks the clock a moment after the other window came up: as soon
    # as the clock has handled the loss of the focus (it answers a ping once it has).
    desk ping "$clock" 3 || sys_die "$name: the clock did not answer a ping"
    before=$(menu_visible)
    if menu_open_choose "$px" "$py" 3 1 "$name"; then
        if desk wait-find 3 "name=^A propos\$" "pid=$SYS_CLOCK_PID" "not=$(printf '%s,' $before)"; then
            sys_pass "$name: the menu opened on the clock and \"A propos\" opened the about box"
            box=$DESK_REPLY
            sys_key "$box" Return
            sys_wait_gone "$box" 3 || sys_fail "$name: the about box stayed after Return"
        else
            sys_fail "$name: no about box after choosing \"A propos\""
        fi
    fi
    kill "$other_pid" 2>/dev/null || true
    wait "$other_pid" 2>/dev/null || true
    sys_wait_gone "$other" 3 || sys_die "$name: the other window stayed"
done

sys_alive "$SYS_CLOCK_PID" || sys_fail "the clock ended during the test"
[[ -s $SYS_WORK/clock.stderr ]] && sys_fail "the clock wrote to stderr: $(head -c 300 "$SYS_WORK/clock.stderr")"
true
