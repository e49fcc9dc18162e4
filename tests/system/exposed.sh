# A window pushed mostly past the screen's edge and brought back, as a window manager moves it:
# the part that comes back shows what it showed, the hands of the last tick included, although
# no tick draws there again (the wall clock stands still). The hands shown are those of a later
# time than the window's last paint: a tick drew them after it.
#
# usage: exposed.sh ORVANTA DIALPROBE

source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../robustness/robust.sh"
readonly CLOCK=$1 PROBE=$2
sys_begin exposed 60
sys_start_display

rc_file=$SYS_WORK/faketime.rc
rob_set_clock "$rc_file" "2026-03-28 04:41:13"
rob_start_clock_file "$rc_file" "$CLOCK"
id=$(sys_wait_window '^Zovodivazora Orvanta$' 10) || sys_die "no clock window within 10 s"
ROB_SHOT_NAME=first rob_wait_hands "$PROBE" "$id" 4 41 13 10 ||
    sys_die "the clock does not show 04:41:13 within 10 s: $ROB_MISSING ($ROB_PNG)"
# Every hand moves; the window is not painted for it, the tick draws them.
rob_set_clock "$rc_file" "2026-03-28 04:47:29"
ROB_SHOT_NAME=later rob_wait_hands "$PROBE" "$id" 4 47 29 5 ||
    sys_die "the clock does not show 04:47:29 within 5 s of the change: $ROB_MISSING ($ROB_PNG)"
before=$ROB_PNG

read -r cx cy cw _ <<<"$(sys_client "$id")"
read -r sw _ <<<"$(sys_screen)"
eval "$(xdotool getwindowgeometry --shell "$id")"
# Three quarters of the window past the right edge, then back: X exposes what comes back.
xdotool windowmove "$id" $((sw - cw / 4)) "$Y"
desk wait-client "$id" 5 not "x=$cx" || sys_die "the window did not move within 5 s"
read -r ax _ <<<"$(sys_client "$id")"
xdotool windowmove "$id" "$X" "$Y"
desk wait-client "$id" 5 not "x=$ax" || sys_die "the window did not come back within 5 s"
read -r bx by _ <<<"$(sys_client "$id")"
sys_log "client at ($cx,$cy), moved to x=$ax and back to ($bx,$by)"
if desk wait-same "$id" "$SYS_WORK/back.png" 3 "$before"; then
    sys_pass "brought back, the window shows what it showed, hands of the last tick included"
else
    sys_fail "brought back, the window differs from what it showed: $DESK_REPLY ($SYS_WORK/back.png, $before)"
fi
