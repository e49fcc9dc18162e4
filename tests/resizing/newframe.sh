# A new frame: another window manager takes over the running clock's display (xfwm4 --replace,
# kwin_x11 --replace, then openbox again), so the frame around the window changes while the client
# keeps its size. Within a second of each change the clock asks for the width that follows the new
# outer height (or finds it has it already), and the window comes to rest at that width once the
# window manager has carried the request out: a window manager just started on a loaded machine
# may take longer than that second, which is not the clock's.
#
# usage: newframe.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/wm.sh"
readonly CLOCK=$1
sys_begin newframe 100
[[ ${ORVANTA_WM:-openbox} == openbox ]] || sys_die "starts under openbox, then replaces it"

wm_start_clock "2026-03-01 10:08:37" "$CLOCK"
id=$WM_ID

for next in xfwm4 kwin openbox; do
    for tool in $(desktop_commands "$next"); do
        command -v "$tool" >/dev/null || sys_die "$tool is not installed (scripts/run-tests installs it)"
    done
    before_name=$(desk_print manager)
    before=$(sys_outer "$id") before_frame=$(sys_frame "$id")
    mark=$(desk_print trace-lines "$SYS_TRACE")
    # The window manager before goes when the new one replaces it.
    desktop_launch "$next" "$SYS_WORK/replace-$next.log" --replace
    desk wait-manager "$before_name" 30 ||
        sys_die "$next did not take over the display within 30 s (see $SYS_WORK/replace-$next.log)"
    name=$DESK_REPLY
    desk wait-framed "$id" 30 ||
        sys_die "$next did not frame the clock within 30 s (see $SYS_WORK/replace-$next.log)"
    # shellcheck disable=SC2086 # four numbers
    desk wait-frame-change "$id" $before_frame 30 ||
        sys_die "$next framed the clock with the frame it had before ($before_frame)"
    framed=$(sys_now)
    read -r l r t b <<<"$(sys_frame "$id")"
    read -r _ _ cw ch <<<"$(desk_print client "$id")"
    height=$((ch + t + b)) width=$(wm_rule_width $((ch + t + b)))
    # The clock's answer: it asks for the width of the new outer height, or finds it has it.
    if desk wait-trace 5 "$SYS_TRACE" "$mark" "width asks $((cw + l + r)) $height $width" \
        "width rests $width $height"; then
        took=$(sys_elapsed "$framed")
        if (($(sys_micros) - $(sys_micros "$framed") <= 1000000)); then
            sys_pass "$next ($name): the clock asked for the width $width of the new outer height $height within $took s of the new frame ($l $r $t $b)"
        else
            sys_fail "$next ($name): the clock asked for the width $width of the new outer height $height only $took s after the new frame ($l $r $t $b), expected within a second"
        fi
    else
        sys_fail "$next ($name): the clock did not ask for the width $width of the new outer height $height within 5 s of the new frame ($l $r $t $b) (trace: $(tail -n 3 "$SYS_TRACE" | paste -sd ';'))"
    fi
    # The window manager's part: the window comes to rest at that width.
    rc=0
    outer=$(sys_settle "$id" 10) || rc=$?
    read -r _ _ w h <<<"$outer"
    if ((rc == 0)) && [[ $w == $(wm_rule_width "$h") ]]; then
        sys_pass "$next ($name) took over: outer $before became $outer, $(sys_elapsed "$framed") s after the new frame"
    else
        sys_fail "$next ($name) took over: outer geometry $outer $(sys_elapsed "$framed") s after the new frame ($(sys_frame "$id")), expected the width $(wm_rule_width "$h")"
    fi
done

sys_alive "$SYS_CLOCK_PID" || sys_fail "the clock is no longer running"
