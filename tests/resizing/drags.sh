# The user drags the window's borders and corners with the mouse: whatever the drag, once it
# ends the outer width is the rule's (what `dialprobe --rule-width` gives for the outer height)
# and the left edge stays where the drag left it. A side border alone cannot change the size:
# the right one springs back, the left one moves the window. Some drags rest half-way, holding
# the button: the correction waits for the release, as window managers resizing interactively
# would fight it or misapply it. Where each window manager's grips are is learnt first.
#
# usage: drags.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/wm.sh"
readonly CLOCK=$1
sys_begin drags 130

wm_start_clock "2026-03-01 10:08:37" "$CLOCK"
id=$WM_ID
if ! desktop_takes_test_input; then
    sys_log "skipped: $SYS_WM does not see pointer input injected into its X server; its drags are those of the same window manager on X11"
    exit 0
fi

# The cases run one after the other, each from where the one before left the window, so long as
# that follows the rule and lies well inside the screen, where openbox's edge resistance cannot
# bend a drag; else from this client area.
readonly BASE="400 200 400 500"
# shellcheck disable=SC2086
wm_place "$id" $BASE
# Where this window manager's grips are and the cursor it shows over them (see wm_grip).
declare -A grip=() grip_cursor=()
for edge in left right top bottom top-left top-right bottom-left bottom-right; do
    if wm_grip "$id" "$edge"; then
        grip[$edge]=$WM_GRIP grip_cursor[$edge]=$WM_GRIP_CURSOR
        sys_log "grip of the $edge edge: ${grip[$edge]} px outward from the visible frame, cursor ${WM_GRIP_CURSOR:-none of its own}"
    else
        unset "grip[$edge]"
        sys_log "no grip on the $edge edge within 8 px of the visible frame"
    fi
done
((${#grip[@]})) || sys_die "$SYS_WM resized the window from none of its edges and corners"
read -r screen_w screen_h <<<"$(sys_screen)"

# Whether the size the window has is the window manager's last word on the drag, which begins after
# trace line $1: either the clock asked for nothing since, or its last request asked for another
# width at the size the window manager had given and what the server told after it is that
# request's answer alone. A window manager may end a drag short of the pointer (kwin, on a busy
# machine, left out the last step it had not yet applied); a request that overtook a step the
# window manager applied after it would show that step after the request.
drag_ended_by_the_wm() {
    local fl fr ft fb
    read -r fl fr ft fb <<<"$(sys_frame "$id")"
    awk -v mark="$1" -v fw=$((fl + fr)) -v fh=$((ft + fb)) '
        NR <= mark { next }
        /^width asks / { height = $4; width = $5; asked = 1; other = 0; next }
        /^configured / && asked && ($2 + fw != width || $3 + fh != height) { other = 1 }
        END { exit other }' "$SYS_TRACE"
}

# case | edge or corner pressed | pointer dx | dy | rest half-way
readonly CASES=(
    "right border out|right|60|0|"
    "right border in, resting mid-drag|right|-80|0|rest"
    "left border out|left|-50|0|"
    "left border in, resting mid-drag|left|70|0|rest"
    "top border up|top|0|-40|"
    "bottom border up, resting mid-drag|bottom|0|-80|rest"
    "top-left corner out|top-left|-30|-30|"
    "top-right corner out|top-right|30|-40|"
    "bottom-left corner out|bottom-left|-30|40|"
    "bottom-right corner in|bottom-right|-50|-60|"
)

for case in "${CASES[@]}"; do
    IFS='|' read -r name edge dx dy rest <<<"$case"
    read -r l0 t0 w0 h0 <<<"$(sys_outer "$id")"
    if [[ $w0 != $(wm_rule_width "$h0") ]] || ((l0 < 100 || t0 < 100 ||
        l0 + w0 > screen_w - 100 || t0 + h0 > screen_h - 100)); then
        # shellcheck disable=SC2086
        wm_place "$id" $BASE
        read -r l0 t0 w0 h0 <<<"$(sys_outer "$id")"
        if [[ $w0 != $(wm_rule_width "$h0") ]]; then
            sys_fail "$name: placed at $l0 $t0 $w0 $h0 (left top width height), the width is not $(wm_rule_width "$h0")"
            continue
        fi
    fi
    from="$l0 $t0 $w0 $h0"
    if [[ -z ${grip[$edge]:-} ]]; then
        sys_log "skipped: $name: the window manager has no grip there"
        continue
    fi

    x=$((l0 + w0 / 2)) y=$((t0 + h0 / 2))
    l=$l0 t=$t0 h=$h0
    [[ $edge == *left* ]] && x=$((l0 - grip[$edge])) l=$((l0 + dx))
    [[ $edge == *right* ]] && x=$((l0 + w0 - 1 + grip[$edge]))
    [[ $edge == top* ]] && y=$((t0 - grip[$edge])) t=$((t0 + dy)) h=$((h0 - dy))
    [[ $edge == bottom* ]] && y=$((t0 + h0 - 1 + grip[$edge])) h=$((h0 + dy))
    # A side border alone leaves the height, hence the width, as they were.
    w=$(wm_rule_width "$h")

    desk trace-lines "$SYS_TRACE"
    mark=$DESK_REPLY
    wm_drag "$x" "$y" "$dx" "$dy" "$rest" "${grip_cursor[$edge]}"
    # Settled once the width rule rests at an outer height near the one the drag asked for (a
    # window manager that resizes on release may still be on its way).
    if ! outer=$(sys_settle "$id" 5 "height=$h" tolerance=8); then
        if ! outer=$(sys_settle "$id" 0); then
            sys_fail "$name: the width rule did not settle within 5 s of the drag (last: $outer)"
            continue
        fi
    fi
    # How far an edge follows the pointer is the window manager's business (fluxbox's outline
    # drag stops a few pixels short); what follows from where it left the edges is the clock's:
    # the width follows the height, the edges not dragged stay.
    read -r gl gt _ gh <<<"$outer"
    if ((gh - h > 8 || h - gh > 8)) || { [[ $edge == *left* ]] && ((gl - l > 8 || l - gl > 8)); }; then
        if ! drag_ended_by_the_wm "$mark"; then
            sys_log "$name: the window manager changed the size after the clock's last request: $(tail -n +$((mark + 1)) "$SYS_TRACE" | grep -E '^(width asks|configured)' | tail -n 6 | paste -sd ';' -)"
            wm_expect "$name (from $from, pointer moved by $dx,$dy)" "$l $t $w $h" "$outer"
            continue
        fi
        sys_log "$name: the window manager ended the drag at $outer, short of the pointer's $l $t $w $h"
    fi
    h=$gh
    [[ $edge == *left* ]] && l=$gl
    [[ $edge == top* ]] && t=$((t0 + h0 - h))
    wm_expect "$name (from $from, pointer moved by $dx,$dy)" "$l $t $(wm_rule_width "$h") $h" "$outer"
done

sys_alive "$SYS_CLOCK_PID" || sys_fail "the clock is no longer running after the drags"
