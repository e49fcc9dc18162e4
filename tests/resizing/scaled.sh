# The clock on a scaled desktop: a resolution set in the display's resources (Xft.dpi, as the
# desktops' settings write it) or a scale factor in the clock's environment makes Qt draw with a
# device pixel ratio other than 1. The width rule works in the server's pixels all the same: the
# window settles at once and keeps one size, the outer width follows the outer height, the window
# starts at the design size times the scale (no taller than the screen, or than the work area
# where the window manager keeps windows on the screen), the face fills the client area with the
# hands where the dial arithmetic puts them for its size in server pixels, a resize settles with
# the face drawn again for the new size, and the clock closes with exit code 0.
#
# usage: scaled.sh ORVANTA DIALPROBE

source "$(dirname "$0")/../system/lib.sh"
source "$(dirname "$0")/wm.sh"
readonly CLOCK=$1 PROBE=$2
FACE=$(cd "$(dirname "$0")/../../clock/artwork" && pwd)/face.bmp
readonly FACE
readonly TIME="10:08:28"
sys_begin scaled 150
command -v xrdb >/dev/null || sys_die "xrdb is not installed (scripts/run-tests installs it)"
sys_start_display

# case | scale in percent | Xft.dpi in the display's resources, or the clock's environment
readonly CASES=(
    "Xft.dpi 120|125|Xft.dpi: 120"
    "Xft.dpi 144|150|Xft.dpi: 144"
    "Xft.dpi 192|200|Xft.dpi: 192"
    "QT_SCALE_FACTOR=2|200|env QT_SCALE_FACTOR=2"
)
# The client size a user asks for: a height that is no whole number of pixels at most scales.
readonly RESIZE="300 701"

# The display's resources as the test found them, without a resolution of their own: a shared
# session gets them back at the end, and each case starts from them.
xrdb -global -query >"$SYS_WORK/resources" || sys_die "cannot read the display's resources"
grep -v '^Xft\.dpi:' "$SYS_WORK/resources" >"$SYS_WORK/resources-base" || true
resources_back() {
    [[ -n ${ORVANTA_DESKTOP:-} ]] || return 0
    if [[ -s $SYS_WORK/resources ]]; then
        xrdb -global -nocpp -load "$SYS_WORK/resources"
    else
        xrdb -global -remove
    fi
}
sys_at_end resources_back

read -r _ design_h pw ph <<<"$(sys_dial --design)"
read -r screen_w screen_h <<<"$(sys_screen)"
# The work area, where a window manager that keeps windows on the screen holds them.
desk cardinals "$(desk_print root)" _NET_WORKAREA || true
read -r _ _ _ area_h _ <<<"$DESK_REPLY"
area_h=${area_h:-$screen_h}

# The face picture less a box around the dial, where the hands and the date are drawn (picture
# pixels, from the hands at this time in a design-size client area and the date windows).
except=$("$PROBE" ${TIME//:/ } "$pw" "$ph" | awk '
    BEGIN { x0 = 231; y0 = 254; x1 = 301; y1 = 269 }
    { for (i = 1; i <= 3; i += 2) { x0 = $i < x0 ? $i : x0; x1 = $i > x1 ? $i : x1
                                    y0 = $(i + 1) < y0 ? $(i + 1) : y0; y1 = $(i + 1) > y1 ? $(i + 1) : y1 } }
    END { printf "%d,%d,%d,%d\n", x0 - 8, y0 - 8, x1 + 8, y1 + 8 }')

# follows NAME "L T W H": the outer width is the rule's for the outer height, to a pixel or two:
# at a scale Qt keeps the window's edges on its own pixels.
follows() {
    local w h want
    read -r _ _ w h <<<"$2"
    want=$(wm_rule_width "$h")
    if ((w >= want - 2 && w <= want + 2)); then
        sys_pass "$1: outer geometry $2 (left top width height), the width follows the height"
        return 0
    fi
    sys_fail "$1: outer geometry $2 (left top width height), expected the width $want for that height"
    return 1
}

# quiet NAME SECONDS "L T W H": no configure event for that long, and the same geometry after it.
quiet() {
    local n after
    n=$(wm_configures "$id" "$2")
    after=$(sys_outer "$id")
    if [[ $n == 0 && $after == "$3" ]]; then
        sys_pass "$1: keeps its size for $2 s"
        return 0
    fi
    sys_fail "$1: $n configure event(s) in $2 s after settling at $3, then at $after: the clock and the window manager go on resizing"
    return 1
}

# check_face NAME SLUG: the face picture fills the client area, stretched to its size in server
# pixels, and the hands are drawn where the dial arithmetic puts them for that size. The hour
# hand is waited for: the hands of a new size come with the next tick.
check_face() {
    local name=$1 segments=$SYS_WORK/$2.segments png=$SYS_WORK/$2.png cx cy w h x y differing total first
    read -r cx cy w h <<<"$(sys_client "$id")"
    # Only the part on the screen can be read back: the server keeps no pixels of a window
    # beyond the screen's edge (at 200 % openbox puts the frame's top at the screen's, and the
    # client, as tall as the screen, ends below it). Client pixels x0 y0 x1 y1, inclusive.
    local x0=$((cx < 0 ? -cx : 0)) y0=$((cy < 0 ? -cy : 0))
    local x1=$((cx + w > screen_w ? screen_w - cx - 1 : w - 1)) y1=$((cy + h > screen_h ? screen_h - cy - 1 : h - 1))
    [[ "$x0 $y0 $x1 $y1" == "0 0 $((w - 1)) $((h - 1))" ]] ||
        sys_log "$name: only client pixels ($x0,$y0) to ($x1,$y1) of the ${w}x$h client area lie on the screen"
    "$PROBE" ${TIME//:/ } "$w" "$h" >"$segments" || sys_die "the dial probe failed for a ${w}x$h client area"
    # Halfway along the hour hand, and further points along each hand, as in hands.sh: the thick
    # hands within a pixel of their line, the one-pixel lines within two (Qt may draw them in
    # the clock's own pixels and scale the result).
    local points
    points=$(awk '
        function at(what, t, radius) {
            printf "%s %d %d %d %d %d %d\n", what, int(x0 + t * (x1 - x0) + 0.5),
                int(y0 + t * (y1 - y0) + 0.5), r, g, b, radius
        }
        { x0 = $1; y0 = $2; x1 = $3; y1 = $4; r = $6; g = $7; b = $8 }
        NR == 3 { at("hour-hand", 0.45, 1); at("hour-hand", 0.25, 1) }
        NR == 2 { at("second-hand", 0.6, 2); at("second-hand", 0.9, 2) }
        NR == 4 { at("minute-hand", 0.25, 1); at("minute-hand", 0.5, 1) }
        NR == 5 { at("hour-mark", 0.5, 2) }
        NR == 6 { at("minute-mark", 0.5, 2) }' "$segments")
    read -r _ x y _ <<<"$(grep -m1 '^hour-hand' <<<"$points")"
    if ! desk wait-pixels "$id" "$png" 3 "$((x - 1)),$((y - 1)),3,3" 1 0 0 0; then
        sys_fail "$name: no hour hand near ($x,$y) within 3 s, where it lies in a ${w}x$h client area ($png)"
        return 1
    fi
    local what r g b radius missing=""
    while read -r what x y r g b radius; do
        ((x - radius >= x0 && x + radius <= x1 && y - radius >= y0 && y + radius <= y1)) || continue
        sys_has_colour "$png" "$x" "$y" "$r $g $b" "$radius" ||
            missing+=" $what at ($x,$y), found $(sys_pixel "$png" "$x" "$y");"
    done <<<"$points"
    if [[ -z $missing ]]; then
        sys_pass "$name: the hands are where they lie in a ${w}x$h client area"
    else
        sys_fail "$name: hands missing in a ${w}x$h client area:$missing ($png)"
    fi
    # The picture pixels whose every client pixel lies on the screen (the stretch takes client
    # pixel c to picture pixel (2c + 1) * size / (2 * client size), rounded down).
    local p0=0 q0=0 p1=$((pw - 1)) q1=$((ph - 1))
    ((x0 == 0)) || p0=$(((2 * x0 + 1) * pw / (2 * w) + 1))
    ((y0 == 0)) || q0=$(((2 * y0 + 1) * ph / (2 * h) + 1))
    ((x1 == w - 1)) || p1=$(((2 * x1 + 1) * pw / (2 * w) - 1))
    ((y1 == h - 1)) || q1=$(((2 * y1 + 1) * ph / (2 * h) - 1))
    read -r differing total first <<<"$(desk_print picture-differ "$png" "$FACE" "$p0" "$q0" "$p1" "$q1" "except=$except" fuzz=10)"
    # Up to a row's worth of pixels, for rounding where the stretch of a picture row lands.
    if ((total > 0 && differing <= w)); then
        sys_pass "$name: the face fills the ${w}x$h client area ($differing of $total pixels off the dial differ)"
    else
        sys_fail "$name: the ${w}x$h client area is not the face stretched to it: $differing of $total pixels off the dial differ, the first: $first ($png)"
    fi
}

for case in "${CASES[@]}"; do
    IFS='|' read -r name percent setting <<<"$case"
    slug=${name//[^A-Za-z0-9]/-}
    xrdb -global -nocpp -load "$SYS_WORK/resources-base"
    env=()
    if [[ $setting == env* ]]; then
        read -r -a env <<<"${setting#env }"
    else
        xrdb -global -nocpp -merge <<<"$setting"
    fi
    sys_start_clock_at "2026-03-01 $TIME" "${env[@]}" "$CLOCK"
    # A window growing without end would take gigabytes.
    sys_memory_guard 1500
    if ! id=$(sys_wait_window '^Zovodivazora Orvanta$' 20 own); then
        sys_wait_clock_exit 0
        sys_fail "$name: no clock window within 20 s${SYS_CLOCK_RC:+; the clock ended with code $SYS_CLOCK_RC}"
        sys_stop_clock
        continue
    fi
    sys_wait_framed "$id" 10 || sys_fail "$name: the window manager did not frame the clock within 10 s"
    shown=$(sys_now)
    if ! outer=$(sys_settle "$id" 5); then
        sys_fail "$name: the width rule did not settle within 5 s of showing (last: $outer)$(sys_memory_guarded | sed 's/^/; the clock was /')"
        sys_stop_clock
        continue
    fi
    sys_log "$name: settled at $outer $(sys_elapsed "$shown") s after the window was framed"
    if quiet "$name, after showing" 2 "$outer"; then
        follows "$name, after showing" "$outer"
        # The design height times the scale; where that does not fit, the screen's height for the
        # frame (no window larger than the screens) or the work area's (a window manager that
        # keeps windows on the screen).
        read -r _ ch <<<"$(sys_client_size "$id")"
        read -r _ _ frame_t frame_b <<<"$(sys_frame "$id")"
        want=$(((design_h * percent + 50) / 100))
        read -r _ _ _ oh <<<"$outer"
        if ((ch >= want - 2 && ch <= want + 2)); then
            sys_pass "$name: the client area is $ch high, the design's $design_h times the scale"
        elif ((want + frame_t + frame_b > area_h && oh >= area_h - 2 && oh <= area_h)); then
            sys_pass "$name: the window manager held the window at the work area's height $area_h, short of the design's $design_h times the scale ($want)"
        elif ((want + frame_t + frame_b > screen_h && oh >= screen_h - 2 && oh <= screen_h)); then
            sys_pass "$name: the window, frame included, is held at the screen's height $screen_h, short of the design's $design_h times the scale ($want)"
        else
            sys_fail "$name: the client area is $ch high (outer $outer), expected the design's $design_h times the scale: $want"
        fi
        check_face "$name" "$slug"
    fi

    # The user resizes it.
    read -r _ rh <<<"$RESIZE"
    # shellcheck disable=SC2086
    wm_resize "$id" $RESIZE 3 || sys_log "$name: no answer to the resize from the window manager within 3 s"
    if ! outer=$(sys_settle "$id" 5); then
        sys_fail "$name: the width rule did not settle within 5 s of a resize to a $RESIZE client area (last: $outer)"
    elif quiet "$name, resized" 1 "$outer"; then
        read -r _ ch <<<"$(sys_client_size "$id")"
        if ((ch >= rh - 2 && ch <= rh + 2)); then
            follows "$name, resized to a client height of $rh" "$outer"
            check_face "$name, resized" "$slug-resized"
        elif sys_has_state "$id" _NET_WM_STATE_MAXIMIZED_VERT; then
            # KDE maximizes a window as tall as the work area, and keeps the height of a
            # maximized window whatever a program asks.
            sys_log "$name: $SYS_WM keeps the height of the vertically maximized window"
            follows "$name, resized while vertically maximized" "$outer"
        else
            sys_fail "$name: asked for a client height of $rh, the window settled at $ch (outer $outer)"
        fi
    fi

    # Closed as the title bar's close button closes it.
    wmctrl -i -c "$id"
    sys_wait_clock_exit 5
    if [[ -z $SYS_CLOCK_RC ]]; then
        sys_fail "$name: the clock still runs 5 s after the window manager's close request"
        sys_stop_clock
    elif [[ $SYS_CLOCK_RC != 0 ]]; then
        sys_fail "$name: exit code $SYS_CLOCK_RC after the close request, expected 0"
    else
        sys_pass "$name: closed with exit code 0"
    fi
    [[ -s $SYS_WORK/clock.stderr ]] && sys_fail "$name: the clock wrote to stderr: $(head -c 300 "$SYS_WORK/clock.stderr")"
done
true
