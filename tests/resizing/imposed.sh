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

# check_fills NAME: the client area shows the face stretched to it, hands at their place for it.
check_fills() {
    local name=$1 w h png differing total x y pw ph
    read -r w h <<<"$(sys_client_size "$id")"
    png=$(sys_shot "$id" "$name")
    # The top fifth of the picture shows the strap and the case, where neither hands nor date are
    # drawn; the picture stretched by nearest neighbour there must match, up to rounding at a few
    # columns.
    read -r _ _ pw ph <<<"$(sys_dial --design)"
    read -r differing total _ <<<"$(desk_print picture-differ "$png" "$FACE" 0 0 $((pw - 1)) $((ph / 5 - 1)) fuzz=10)"
    if ((differing * 50 <= total)); then
        sys_pass "$name: the face is stretched to the ${w}x$h client area ($differing of $total pixels differ)"
    else
        sys_fail "$name: the top of the ${w}x$h client area is not the face stretched to it: $differing of $total pixels differ ($png)"
    fi
    # The hour hand, halfway along, where the dial arithmetic puts it for this client size.
    read -r x y <<<"$("$PROBE" ${TIME//:/ } "$w" "$h" | awk 'NR == 3 { printf "%d %d\n", $1 + 0.45 * ($3 - $1) + 0.5, $2 + 0.45 * ($4 - $2) + 0.5 }')"
    if desk wait-pixels "$id" "$png" 3 "$x,$y,1,1" 1 0 0 0; then
        sys_pass "$name: the hour hand is where it lies in a ${w}x$h client area"
    else
        sys_fail "$name: no hour hand at ($x,$y), where it lies in a ${w}x$h client area ($png)"
    fi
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

sys_start_display
if desktop_tiles; then
    # A window manager that tiles every new window: the face fills the tile from the first frames,
    # while the width rule's request for another width is out too. (The clock must not draw the
    # face at the width it asked for, over a window that has another.)
    sys_start_clock_at "2026-03-01 $TIME" "$CLOCK"
    id=$(sys_wait_window '^Zovodivazora Orvanta$' 20) || sys_die "the clock window did not appear within 20 s"
    desk wait-trace 5 "$SYS_TRACE" 0 "width asks" ||
        sys_die "the width rule asked for no width within 5 s of showing in the tile"
    check_fills "first frames in the tile, the request out"
    sys_settle "$id" 5 >/dev/null || sys_fail "first showing: the width rule did not settle in the tile within 5 s: $(sys_outer "$id")"
    check_fills "first showing, settled in the tile"
    desktop_free "$id"
    sys_settle "$id" 5 >/dev/null || sys_die "freed: the width rule did not settle: $(sys_outer "$id")"
else
    wm_start_clock "2026-03-01 $TIME" "$CLOCK"
    id=$WM_ID
fi

mark=$(desk_print configures "$id")
desktop_tile "$id" || sys_die "$SYS_WM has no tiling of its own"
# Tiled: the width no longer follows the height, and the width rule rests there.
desk wait-configured "$id" "$mark" 5 || sys_die "the window manager did not tile the window within 5 s"
outer=$(sys_settle "$id" 5) || sys_fail "tiled: the width rule did not settle within 5 s (last: $outer)"
read -r _ _ w h <<<"$outer"
[[ $w != $(wm_rule_width "$h") ]] || sys_die "the window did not take a tiled size: $outer"
sys_log "tiled by $SYS_WM at $outer (left top width height)"
check_quiet tiled
check_fills tiled

mark=$(desk_print configures "$id")
desktop_untile "$id"
desk wait-configured "$id" "$mark" 5 || sys_fail "freed: the window manager did not configure the window within 5 s"
outer=$(sys_settle "$id" 5) || sys_fail "freed: the width rule did not settle within 5 s (last: $outer)"
read -r _ _ w h <<<"$outer"
if [[ $w == $(wm_rule_width "$h") ]]; then
    sys_pass "freed: the width follows the height again ($outer)"
else
    sys_fail "freed: outer geometry $outer, expected the width $(wm_rule_width "$h") for that height"
fi
check_quiet freed
check_fills freed

sys_alive "$SYS_CLOCK_PID" || sys_fail "the clock is no longer running"
