# A size the window manager imposes: a tiling window manager (i3) or a half-screen tiling (GNOME's
# Super+Left) gives the clock a width other than the one its height calls for, and refuses to
# change it. The face then fills the real client area, stretched to it, the hands pivot at the
# dial's centre for that size, and the clock does not keep asking for its width (no stream of
# configure events). Freed again, the window takes the width its height calls for.
#
# usage: imposed.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/wm.sh"
readonly CLOCK=$1 PROBE=$2
readonly FACE=$(cd "$(dirname "$0")/../../clock/artwork" && pwd)/face.bmp
readonly TIME="10:08:28"
sys_begin imposed 80

wm_start_clock "2026-03-01 $TIME" "$CLOCK"
id=$WM_ID

# check_fills NAME: the client area shows the face stretched to it, hands at their place for it.
check_fills() {
    local name=$1 w h png expected differing total x y
    read -r w h <<<"$(sys_client_size "$id")"
    png=$(sys_shot "$id" "$name")
    # The top fifth shows the strap and the case, where neither hands nor date are drawn; the
    # picture stretched by nearest neighbour there must match, up to rounding at a few columns.
    expected=$SYS_WORK/$name-expected.png
    convert "$FACE" -filter point -resize "${w}x${h}!" "$expected"
    convert "$png" -crop "${w}x$((h / 5))+0+0" +repage "$SYS_WORK/$name-top.png"
    convert "$expected" -crop "${w}x$((h / 5))+0+0" +repage "$SYS_WORK/$name-expected-top.png"
    differing=$(compare -metric AE -fuzz 10% "$SYS_WORK/$name-top.png" "$SYS_WORK/$name-expected-top.png" null: 2>&1 || true)
    total=$((w * (h / 5)))
    if [[ $differing =~ ^[0-9]+$ ]] && ((differing * 50 <= total)); then
        sys_pass "$name: the face is stretched to the ${w}x$h client area ($differing of $total pixels differ)"
    else
        sys_fail "$name: the top of the ${w}x$h client area is not the face stretched to it: $differing of $total pixels differ ($png, $expected)"
    fi
    # The hour hand, halfway along, where the dial arithmetic puts it for this client size.
    read -r x y <<<"$("$PROBE" ${TIME//:/ } "$w" "$h" | awk 'NR == 3 { printf "%d %d\n", $1 + 0.45 * ($3 - $1) + 0.5, $2 + 0.45 * ($4 - $2) + 0.5 }')"
    local end=$(sys_deadline 3)
    until sys_has_colour "$png" "$x" "$y" "0 0 0" 0; do
        if ! sys_before "$end"; then
            sys_fail "$name: no hour hand at ($x,$y), where it lies in a ${w}x$h client area ($png)"
            return
        fi
        sleep 0.3
        png=$(sys_shot "$id" "$name")
    done
    sys_pass "$name: the hour hand is where it lies in a ${w}x$h client area"
}

# check_quiet NAME: no configure event in a second and a half: nobody asks for a size any more.
check_quiet() {
    local n
    n=$(wm_configures "$id" 1.5)
    if [[ $n == 0 ]]; then
        sys_pass "$1: no further configure events"
    else
        sys_fail "$1: $n configure events in 1.5 s: the clock and the window manager go on resizing"
    fi
}

desktop_tile "$id" || sys_die "$SYS_WM has no tiling of its own"
end=$(sys_deadline 5)
while read -r _ _ w h <<<"$(wm_outer "$id")"; [[ $w == $(wm_rule_width "$h") ]]; do
    sys_before "$end" || sys_die "the window did not take a tiled size within 5 s: $(wm_outer "$id")"
    sleep 0.1
done
outer=$(wm_settle "$id" 5) || sys_fail "tiled: the geometry was still changing 5 s later (last: $outer)"
sys_log "tiled by $SYS_WM at $outer (left top width height)"
check_quiet tiled
check_fills tiled

desktop_untile "$id"
outer=$(wm_settle "$id" 5) || sys_fail "freed: the geometry was still changing 5 s later (last: $outer)"
read -r _ _ w h <<<"$outer"
if [[ $w == $(wm_rule_width "$h") ]]; then
    sys_pass "freed: the width follows the height again ($outer)"
else
    sys_fail "freed: outer geometry $outer, expected the width $(wm_rule_width "$h") for that height"
fi
check_quiet freed
check_fills freed

wm_clock_alive || sys_fail "the clock is no longer running"
