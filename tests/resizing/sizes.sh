# Size requests made by a program (xdotool windowsize) rather than by the mouse. An ordinary one
# ends at the rule's width (`dialprobe --rule-width` of the outer height) with the left and top edges kept. Extreme
# ones, 1 pixel high, far taller than the screen or as large as X allows, must not crash the clock
# or start a tug of war with the window manager: the size settles, the rule holds for whatever the
# window manager granted, and no more configure events come. Whatever is asked, the clock's
# resident memory stays below PEAK_MB: a window as large as X allows would take gigabytes of
# pixels.
#
# usage: sizes.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/wm.sh"
readonly CLOCK=$1
sys_begin sizes 80
readonly PEAK_MB=300

# drawn_at "W H" LINES SECONDS: waits for a tick that drew the hands in a client area of that size,
# after the first LINES lines of the clock's trace.
drawn_at() {
    local end seen=$2
    end=$(sys_deadline "$3")
    while desk wait-trace "$(sys_left "$end")" "$SYS_TRACE" "$seen" hands; do
        tail -n "+$((seen + 1))" "$SYS_TRACE" | grep -qxF "hands $1" && return 0
        seen=$DESK_REPLY
    done
    return 1
}

# check_peak NAME: the clock's peak resident memory since the request stays below PEAK_MB.
check_peak() {
    local peak
    peak=$(awk '$1 == "VmHWM:" { print int($2 / 1024) }' "/proc/$SYS_CLOCK_PID/status")
    if ((peak < PEAK_MB)); then
        sys_pass "$1: peak resident memory $peak MB"
    else
        sys_fail "$1: peak resident memory $peak MB at $(sys_outer "$id") (left top width height), expected below $PEAK_MB MB"
    fi
}

wm_start_clock "2026-03-01 10:08:37" "$CLOCK"
id=$WM_ID
sys_memory_guard 1500
read -r _ _ frame_t frame_b <<<"$(sys_frame "$id")"

# case | client size asked for | edges kept (the window manager may move a window that no
# longer fits on the screen)
readonly CASES=(
    "shorter and narrower|300 380|kept"
    "much wider, same height|900 500|kept"
    "taller|300 700|kept"
    "1 pixel high|300 1|"
    "1 x 1 pixel|1 1|"
    "5000 pixels high|300 5000|"
    "65535 x 65535 pixels|65535 65535|"
    "back to an ordinary size|400 500|kept"
)

for case in "${CASES[@]}"; do
    IFS='|' read -r name size kept <<<"$case"
    read -r cw ch <<<"$size"
    # Ordinary requests start from the same place; extreme ones from where the last one ended.
    [[ -n $kept ]] && wm_place "$id" 300 200 350 450
    read -r l0 t0 _ _ <<<"$(sys_outer "$id")"
    # The peak resident memory (VmHWM) counts from here: what this request cost.
    echo 5 >"/proc/$SYS_CLOCK_PID/clear_refs" || sys_die "cannot reset the clock's peak memory reading"
    desk trace-lines "$SYS_TRACE"
    lines=$DESK_REPLY
    # The window manager may grant another height; the checks below then say what it granted.
    wm_resize "$id" "$cw" "$ch" 3 || sys_log "$name: no answer from the window manager within 3 s"
    if ! first=$(sys_settle "$id" 5); then
        sys_fail "$name: the width rule did not settle within 5 s of the request (last: $first)"
        sys_alive "$SYS_CLOCK_PID" || { sys_fail "$name: the clock died$(sys_memory_guarded | sed 's/^/: /')"; break; }
        check_peak "$name"
        continue
    fi
    # A second reading a second later, counting the configure events in between: neither the
    # clock nor the window manager asks for anything more.
    configures=$(wm_configures "$id" 1)
    second=$(sys_outer "$id")
    if ! sys_alive "$SYS_CLOCK_PID"; then
        sys_fail "$name: the clock died$(sys_memory_guarded | sed 's/^/: /')"
        break
    fi
    # Read once a tick has drawn the window at its new size.
    size=$(sys_client_size "$id")
    drawn_at "$size" "$lines" 3 || sys_fail "$name: no tick drew the hands in the $size client area within 3 s"
    check_peak "$name"
    if [[ $second != "$first" || $configures != 0 ]]; then
        sys_fail "$name: not settled: outer geometry $first, then $second a second later, with $configures configure event(s) in between"
        continue
    fi
    read -r l t w h <<<"$second"
    if [[ -n $kept ]] && desktop_centres_requests; then
        h=$((ch + frame_t + frame_b)) w=$(wm_rule_width "$h")
        read -r sw sh <<<"$(sys_screen)"
        wm_expect "$name (client $cw x $ch asked for, centred by $SYS_WM)" \
            "$(((sw - w) / 2)) $(((sh - h) / 2)) $w $h" "$second"
    elif [[ -n $kept ]]; then
        h=$((ch + frame_t + frame_b))
        wm_expect "$name (from $l0 $t0, client $cw x $ch asked for)" "$l0 $t0 $(wm_rule_width "$h") $h" "$second"
    elif [[ $w == $(wm_rule_width "$h") ]]; then
        sys_pass "$name: settled at $second (left top width height), the width follows the granted height"
    elif grep -qxF "width asks $w $h $(wm_rule_width "$h")" "$SYS_TRACE"; then
        # The clock asked for the width at this size, and rests there (sys_settle): sway gives a
        # floating window no less than its smallest floating size, and tells nothing of a
        # request for a size it keeps.
        sys_pass "$name: settled at $second (left top width height), where $SYS_WM kept the window when the clock asked for the width $(wm_rule_width "$h")"
    else
        sys_fail "$name: settled at $second (left top width height), expected the width $(wm_rule_width "$h") for that height"
    fi
done
