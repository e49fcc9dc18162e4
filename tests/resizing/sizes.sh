# Size requests made by a program (xdotool windowsize) rather than by the mouse. An ordinary one
# ends at the rule's width (`dialprobe --rule-width` of the outer height) with the left and top edges kept. Extreme
# ones, 1 pixel high or far taller than the screen, must not crash the clock or start a tug of war
# with the window manager: the size settles, the rule holds for whatever the window manager
# granted, and no more configure events come.
#
# usage: sizes.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/wm.sh"
readonly CLOCK=$1
sys_begin sizes 80

wm_start_clock "2026-03-01 10:08:37" "$CLOCK"
id=$WM_ID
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
    "back to an ordinary size|400 500|kept"
)

for case in "${CASES[@]}"; do
    IFS='|' read -r name size kept <<<"$case"
    read -r cw ch <<<"$size"
    # Ordinary requests start from the same place; extreme ones from where the last one ended.
    [[ -n $kept ]] && wm_place "$id" 300 200 350 450
    read -r l0 t0 _ _ <<<"$(sys_outer "$id")"
    # The window manager may grant another height; the checks below then say what it granted.
    wm_resize "$id" "$cw" "$ch" 3 || sys_log "$name: no answer from the window manager within 3 s"
    if ! first=$(sys_settle "$id" 5); then
        sys_fail "$name: the width rule did not settle within 5 s of the request (last: $first)"
        continue
    fi
    # A second reading a second later, counting the configure events in between: neither the
    # clock nor the window manager asks for anything more.
    configures=$(wm_configures "$id" 1)
    second=$(sys_outer "$id")
    if ! sys_alive "$SYS_CLOCK_PID"; then
        sys_fail "$name: the clock died"
        break
    fi
    if [[ $second != "$first" || $configures != 0 ]]; then
        sys_fail "$name: not settled: outer geometry $first, then $second a second later, with $configures configure event(s) in between"
        continue
    fi
    read -r l t w h <<<"$second"
    if [[ -n $kept ]]; then
        h=$((ch + frame_t + frame_b))
        wm_expect "$name (from $l0 $t0, client $cw x $ch asked for)" "$l0 $t0 $(wm_rule_width "$h") $h" "$second"
    elif [[ $w == $(wm_rule_width "$h") ]]; then
        sys_pass "$name: settled at $second (left top width height), the width follows the granted height"
    else
        sys_fail "$name: settled at $second (left top width height), expected the width $(wm_rule_width "$h") for that height"
    fi
done
