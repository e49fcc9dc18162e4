# Where the window first shows, and where the hands go when the window is not at the design size.
# The window is centred for a declared outer size of 425 x 553 and then narrowed or widened to the
# rule's width with its left edge kept, so its client area is not the design 417 x 526: the hands
# of the very first tick must already be where the dial arithmetic puts them for the real client
# size, and so must the hands after the user resizes the window, smaller or larger, with nothing
# left where the hands of the old size were. The time is frozen, so every tick draws the same hands.
#
# usage: hands.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/wm.sh"
readonly CLOCK=$1 PROBE=$2
sys_begin hands 60

# At this time the hands lie apart from each other and from the date windows, and none is near
# horizontal, so that a client area only wider than the design one moves every hand.
readonly TIME="10:08:28"
read -r -a HMS <<<"${TIME//:/ }"

# Places to look at along the segments the probe gives ("fromX fromY toX toY pen r g b", in
# drawing order: second hand's tail, second hand, hour hand, minute hand, hour mark, minute mark):
# "WHAT X Y R G B RADIUS" per line. The thick hands must cover the pixel nearest the line exactly,
# short of where the yellow marks lie over them; the one-pixel lines may fall half a pixel to either
# side.
check_points() {
    awk '
        function at(what, t, radius) {
            printf "%s@%.2f %d %d %d %d %d %d\n", what, t, int(x0 + t * (x1 - x0) + 0.5),
                int(y0 + t * (y1 - y0) + 0.5), r, g, b, radius
        }
        { x0 = $1; y0 = $2; x1 = $3; y1 = $4; r = $6; g = $7; b = $8 }
        NR == 1 { at("second-tail", 0.9, 0) }
        NR == 2 { at("second-hand", 0.3, 1); at("second-hand", 0.6, 1); at("second-hand", 0.9, 1) }
        NR == 3 { at("hour-hand", 0.25, 0); at("hour-hand", 0.45, 0) }
        NR == 4 { at("minute-hand", 0.25, 0); at("minute-hand", 0.5, 0) }
        NR == 5 { at("hour-mark", 0.2, 1); at("hour-mark", 0.5, 1); at("hour-mark", 0.8, 1) }
        NR == 6 { at("minute-mark", 0.2, 1); at("minute-mark", 0.5, 1); at("minute-mark", 0.8, 1) }' "$1"
}

# far_from SEGMENTS X Y DISTANCE: whether every segment of the file lies farther than DISTANCE
# pixels (plus half its pen) from (X, Y).
far_from() {
    awk -v px="$2" -v py="$3" -v d="$4" '
        { dx = $3 - $1; dy = $4 - $2; len2 = dx * dx + dy * dy
          t = len2 ? ((px - $1) * dx + (py - $2) * dy) / len2 : 0; t = t < 0 ? 0 : (t > 1 ? 1 : t)
          ex = $1 + t * dx - px; ey = $2 + t * dy - py; reach = d + $5 / 2
          if (ex * ex + ey * ey <= reach * reach) near = 1 }
        END { exit near }' "$1"
}

# segments_for "W H" FILE: the probe's segments for that client size.
segments_for() {
    # shellcheck disable=SC2086
    "$PROBE" "${HMS[@]}" $1 >"$2" || sys_die "the dial probe failed for a $1 client area"
}

# hour_hand_drawn PNG SEGMENTS: whether the hour hand of those segments is in the screenshot.
hour_hand_drawn() {
    local x y
    read -r _ x y _ <<<"$(check_points "$2" | grep -m1 '^hour-hand')"
    sys_has_colour "$1" "$x" "$y" "0 0 0" 0
}

# check_hands CASE PNG SEGMENTS SIZE [OLD_SEGMENTS]: every check point has its colour. With
# OLD_SEGMENTS (the hands of the size before), each hand must have a check point away from all the
# old hands, or the check could not tell new hands from old ones; and no old check point that lies
# away from the new hands may still show its colour.
check_hands() {
    local name=$1 png=$2 segments=$3 size=$4 old=${5:-} what x y r g b radius failed=0
    local -A apart=()
    while read -r what x y r g b radius; do
        [[ -n $old ]] && far_from "$old" "$x" "$y" 2 && apart[${what%@*}]=1
        if ! sys_has_colour "$png" "$x" "$y" "$r $g $b" "$radius"; then
            sys_fail "$name: $what: expected $r,$g,$b within $radius px of ($x,$y) in a $size client area, found $(sys_pixel "$png" "$x" "$y") at that pixel ($png)"
            failed=1
        fi
    done < <(check_points "$segments")
    if [[ -n $old ]]; then
        # How far the hands move depends on the frame the window manager gives the window; a hand
        # that moved less than its own width proves nothing, but the others must have moved.
        local moved=0
        for what in second-tail second-hand hour-hand minute-hand hour-mark minute-mark; do
            if [[ -n ${apart[$what]:-} ]]; then
                moved=$((moved + 1))
            else
                sys_log "$name: every check point of the $what lies on the hands of the old size too"
            fi
        done
        ((moved >= 4)) || sys_die "$name: only $moved hands moved away from where they were at the old size; pick another time or size"
        while read -r what x y r g b radius; do
            far_from "$segments" "$x" "$y" 3 || continue
            if sys_has_colour "$png" "$x" "$y" "$r $g $b" "$radius"; then
                sys_fail "$name: $r,$g,$b is still at ($x,$y), where the $what of the old size was and no hand of the new size passes ($png)"
                failed=1
            fi
        done < <(check_points "$old")
    fi
    ((failed)) || sys_pass "$name: the hands are where the dial arithmetic puts them for a $size client area"
}

# hands_drawn SIZE SECONDS: waits for a tick that draws the hands for that client size (the
# clock's trace), later than the line of the trace kept in trace_seen, which it moves on.
hands_drawn() {
    local end drawn
    end=$(sys_deadline "$2")
    while desk wait-trace "$(sys_left "$end")" "$SYS_TRACE" "$trace_seen" hands; do
        trace_seen=$DESK_REPLY
        drawn=$(grep '^hands ' "$SYS_TRACE" | tail -n 1)
        [[ ${drawn#hands } == "$1" ]] && return 0
    done
    return 1
}

sys_start_display
sys_start_clock_at "2026-03-01 $TIME" "$CLOCK"
id=$(sys_wait_window '^Zovodivazora Orvanta$' 20) || sys_die "the clock window did not appear within 20 s"

# The first tick: each tick from the moment the window shows is looked at, in a screenshot taken
# while the client size is the one the tick drew for, until one in a client area other than the
# design one. A tick drawn before the width correction legitimately shows the design-size hands
# in a design-size client area, and is passed over; in any other client area the hands must be
# where the dial arithmetic puts them for it, and the design-size hands are a fault.
read -r design_w design_h _ <<<"$(sys_dial --design)"
readonly DESIGN="$design_w $design_h"
segments_for "$DESIGN" "$SYS_WORK/design.segments"
first_png="" first_size=""
trace_seen=0
end=$(sys_deadline 4)
while desk wait-trace "$(sys_left "$end")" "$SYS_TRACE" "$trace_seen" hands; do
    trace_seen=$DESK_REPLY
    drawn=$(grep '^hands ' "$SYS_TRACE" | tail -n 1)
    drawn=${drawn#hands }
    size=$(sys_client_size "$id")
    # Resized since the tick, or a tick at the design size: the next tick tells.
    [[ $drawn != "$DESIGN" && $size == "$drawn" ]] || continue
    png=$(sys_shot "$id" "first-$trace_seen")
    [[ $(sys_client_size "$id") == "$size" ]] || continue
    segments_for "$size" "$SYS_WORK/first.segments"
    if ! hour_hand_drawn "$png" "$SYS_WORK/first.segments" && hour_hand_drawn "$png" "$SYS_WORK/design.segments"; then
        sys_fail "first tick: the hands are drawn for the design size $DESIGN in a $size client area ($png)"
        first_png=wrong
    else
        first_png=$png first_size=$size
    fi
    break
done

# Where it showed: centred for the declared outer size, then the width corrected, left edge kept.
outer=$(sys_settle "$id" 5) || sys_fail "first showing: the width rule did not settle within 5 s of showing (last: $outer)"
read -r screen_w screen_h <<<"$(sys_screen)"
read -r _ _ frame_t frame_b <<<"$(sys_frame "$id")"
h=$((design_h + frame_t + frame_b))
if desktop_tiles; then
    # A tiling window manager decides the place and size itself.
    sys_log "$SYS_WM tiled the clock at $outer (left top width height)"
else
    wm_expect "first showing on a $screen_w x $screen_h screen" \
        "$(sys_dial --origin "$screen_w" "$screen_h") $(wm_rule_width "$h") $h" "$outer"
fi
size=$(sys_client_size "$id")

if [[ $first_png == wrong ]]; then
    : # reported above
elif [[ -z $first_png ]]; then
    sys_fail "first tick: no hands drawn in a client area other than $DESIGN within 4 s of showing (client area $(sys_client_size "$id"))"
elif [[ $first_size != "$size" ]]; then
    sys_fail "first tick: drawn in a $first_size client area, which then became $size"
else
    check_hands "first tick" "$first_png" "$SYS_WORK/first.segments" "$size" "$SYS_WORK/design.segments"
fi

# The user resizes the window, smaller then larger than the design size; a tiled clock is freed
# first, as its user would.
if desktop_tiles; then
    desktop_free "$id"
    sys_settle "$id" 5 >/dev/null || sys_fail "freed: the width rule did not settle within 5 s"
fi
previous=$SYS_WORK/first.segments
for asked in "300 380" "600 760"; do
    read -r _ ch <<<"$asked"
    # shellcheck disable=SC2086
    xdotool windowsize "$id" $asked
    desk wait-client "$id" 5 "h=$ch" || { sys_fail "resized to $asked: the client area stays $(sys_client_size "$id")"; continue; }
    outer=$(sys_settle "$id" 5) || { sys_fail "resized to $asked: the width rule did not settle within 5 s (last: $outer)"; continue; }
    size=$(sys_client_size "$id")
    segments=$SYS_WORK/${asked// /x}.segments
    segments_for "$size" "$segments"
    # The hands come back at the next tick after a resize.
    hands_drawn "$size" 3 || sys_fail "resized to $asked: no tick drew the hands for a $size client area within 3 s"
    png=$(sys_shot "$id" "${asked// /x}")
    check_hands "resized to $asked (client area $size, outer $outer)" "$png" "$segments" "$size" "$previous"
    previous=$segments
done

sys_alive "$SYS_CLOCK_PID" || sys_fail "the clock is no longer running"
