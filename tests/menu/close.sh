# "Fermer", the first item, ends the program with exit code 0, the about boxes still open
# included. Its windows go with the process (the X server destroys them with the connection), so
# the process's end is what is checked; a clock still running is reported with the windows it
# still shows.
#
# usage: close.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/menu.sh"
readonly CLOCK=$1
sys_begin menu-close 40
sys_start_display
menu_start_clock "$CLOCK"
clock=$MENU_CLOCK

# Near the clock's top-left corner, clear of the about boxes centred on the screen.
read -r px py <<<"$(menu_at "$clock" 20 20)"
for n in 1 2; do
    menu_open_choose "$px" "$py" 3 1 "about box $n" || sys_die "cannot open about box $n"
done
desk wait-find 3 'name=^A propos$' "pid=$SYS_CLOCK_PID" || true
first=$DESK_REPLY
desk wait-find 3 'name=^A propos$' "pid=$SYS_CLOCK_PID" "not=$first" ||
    sys_die "expected two about boxes open, found $(menu_own '^A propos$' | wc -l)"

# Chosen with the right button this time.
menu_open_choose "$px" "$py" 0 3 "Fermer" || exit 1
sys_wait_clock_exit 5
if [[ -z $SYS_CLOCK_RC ]]; then
    sys_fail "the clock still runs 5 s after \"Fermer\"; its visible windows: $(for w in $(menu_visible); do sys_caption "$w"; done | paste -sd ,)"
    sys_stop_clock
elif [[ $SYS_CLOCK_RC != 0 ]]; then
    sys_fail "exit code $SYS_CLOCK_RC after \"Fermer\", expected 0"
else
    sys_pass "\"Fermer\" ended the clock with exit code 0"
fi
[[ -s $SYS_WORK/clock.stderr ]] && sys_fail "the clock wrote to stderr: $(head -c 300 "$SYS_WORK/clock.stderr")"
true
