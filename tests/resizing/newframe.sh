# A new frame: another window manager takes over the running clock's display (xfwm4 --replace,
# kwin_x11 --replace, then openbox again), so the frame around the window changes while the client
# keeps its size. Within a second of each change the outer width follows the outer height again.
#
# usage: newframe.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/wm.sh"
readonly CLOCK=$1
sys_begin newframe 100
[[ ${ORVANTA_WM:-openbox} == openbox ]] || sys_die "starts under openbox, then replaces it"

wm_start_clock "2026-03-01 10:08:37" "$CLOCK"
id=$WM_ID

# The check window's _NET_WM_NAME: which window manager runs the display.
wm_name() {
    local check
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# //p')
    [[ -n $check ]] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | sed -n 's/.* = "\(.*\)"/\1/p'
}

for next in xfwm4 kwin openbox; do
    for tool in $(desktop_commands "$next"); do
        command -v "$tool" >/dev/null || sys_die "$tool is not installed (scripts/run-tests installs it)"
    done
    before_name=$(wm_name)
    before=$(wm_outer "$id") before_frame=$(sys_frame "$id")
    # The window manager before goes when the new one replaces it.
    desktop_launch "$next" "$SYS_WORK/replace-$next.log" --replace
    end=$(sys_deadline 30)
    until name=$(wm_name) && [[ -n $name && $name != "$before_name" ]] && sys_wait_framed "$id" 0.1 &&
        [[ $(sys_frame "$id") != "$before_frame" ]]; do
        sys_before "$end" || sys_die "$next did not take over the display and frame the clock within 30 s (see $SYS_WORK/replace-$next.log)"
        sleep 0.1
    done
    framed=$(sys_now)
    end=$(sys_deadline 5)
    while read -r l t w h <<<"$(wm_outer "$id")"; [[ $w != $(wm_rule_width "$h") ]]; do
        sys_before "$end" || break
        sleep 0.05
    done
    took=$(awk -v a="$framed" -v b="$(sys_now)" 'BEGIN { printf "%.2f", b - a }')
    if [[ $w == $(wm_rule_width "$h") ]] && awk -v t="$took" 'BEGIN { exit !(t <= 1.0) }'; then
        sys_pass "$next ($name) took over: outer $before became $l $t $w $h within $took s of the new frame ($(sys_frame "$id"))"
    else
        sys_fail "$next ($name) took over: outer geometry $l $t $w $h ${took} s after the new frame ($(sys_frame "$id")), expected the width $(wm_rule_width "$h")"
    fi
    outer=$(wm_settle "$id" 5) || sys_fail "$next: the geometry was still changing 5 s later (last: $outer)"
done

wm_clock_alive || sys_fail "the clock is no longer running"
