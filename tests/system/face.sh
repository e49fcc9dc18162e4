# What the clock shows at a fixed time: hands where the dial arithmetic puts them for the window's
# real client size (also after the user resizes the window), and the date in the date windows.
# Two runs at different times and dates: a colour that only one of them shows at a place was drawn
# there by the clock, not painted into the face picture.
#
# usage: face.sh ORVANTA DIALPROBE

source "$(dirname "$0")/lib.sh"
readonly CLOCK=$1 PROBE=$2
sys_begin face 80
sys_start_display

# The face picture's blank date windows (inclusive, picture pixels), less their one-pixel rim.
readonly WEEKDAY_WINDOW="231 254 258 269"
readonly DAY_WINDOW="281 254 301 269"

# Places to look at, from the probe's segments: "NAME X Y R G B RADIUS" per line. The thick hands
# must cover their mid-point exactly; one-pixel lines may fall half a pixel to either side.
check_points() {
    awk '
        NR == 2 { printf "second-hand %d %d 0 0 0 1\n", $1 + int(0.75 * ($3 - $1)), $2 + int(0.75 * ($4 - $2)) }
        NR == 3 { printf "hour-hand %d %d 0 0 0 0\n", int(($1 + $3) / 2), int(($2 + $4) / 2) }
        NR == 4 { printf "minute-hand %d %d 0 0 0 0\n", int(($1 + $3) / 2), int(($2 + $4) / 2) }
        NR == 5 { printf "hour-mark %d %d 255 255 0 1\n", int(($1 + $3) / 2), int(($2 + $4) / 2) }
        NR == 6 { printf "minute-mark %d %d 255 255 0 1\n", int(($1 + $3) / 2), int(($2 + $4) / 2) }' "$1"
}

# Whether any segment of the file passes within 5 pixels of (X, Y).
near_segments() {
    awk -v px="$2" -v py="$3" '
        { dx = $3 - $1; dy = $4 - $2; len2 = dx * dx + dy * dy
          t = len2 ? ((px - $1) * dx + (py - $2) * dy) / len2 : 0; t = t < 0 ? 0 : (t > 1 ? 1 : t)
          ex = $1 + t * dx - px; ey = $2 + t * dy - py
          if (ex * ex + ey * ey <= 25) near = 1 }
        END { exit !near }' "$1"
}

# run_clock NAME "DATE TIME" [VAR=value ...]: starts the clock frozen at that time, waits until its
# hands are drawn and leaves NAME_id, NAME_size (W H), NAME_segments (file) and NAME_png set.
run_clock() {
    local name=$1 when=$2
    shift 2
    sys_start_clock_at "$when" "$@" "$CLOCK"
    local id
    id=$(sys_wait_window '^Zovodivazora Orvanta$' 10) || {
        sys_fail "$name: no window captioned \"Zovodivazora Orvanta\" within 10 s"
        exit 1
    }
    local caption
    caption=$(sys_caption "$id")
    [[ $caption == "Zovodivazora Orvanta" ]] || sys_fail "$name: caption is \"$caption\""
    printf -v "${name}_id" '%s' "$id"
    shoot_when_drawn "$name" "${when#* }"
}

# shoot_when_drawn NAME HH:MM:SS: reads the client size, asks the probe where the hands go and takes
# screenshots until the hour hand and its mark are there (at most 8 s; the checks then report
# what is missing).
shoot_when_drawn() {
    local name=$1 hms=$2 id_var=${1}_id
    local id=${!id_var} size png segments=$SYS_WORK/$1.segments end
    end=$(sys_deadline 8)
    while :; do
        size=$(sys_client_size "$id")
        # shellcheck disable=SC2086
        "$PROBE" ${hms//:/ } $size >"$segments"
        png=$(sys_shot "$id" "$name")
        local hour mark
        hour=$(check_points "$segments" | awk '$1 == "hour-hand" { print $2, $3 }')
        mark=$(check_points "$segments" | awk '$1 == "hour-mark" { print $2, $3 }')
        # shellcheck disable=SC2086
        if sys_has_colour "$png" $hour "0 0 0" 0 && sys_has_colour "$png" $mark "255 255 0" 1; then
            break
        fi
        sys_before "$end" || break
        # Looked at again once the window has changed.
        desk wait-changed "$id" "$SYS_WORK/$name-next.png" "$(sys_left "$end")" all "$(desk_print digest "$png" all)" || true
    done
    printf -v "${name}_size" '%s' "$size"
    printf -v "${name}_png" '%s' "$png"
    printf -v "${name}_segments" '%s' "$segments"
}

# check_hands NAME [OTHER]: each hand has its colour where the arithmetic puts it; with OTHER (a
# run with the same client size whose hands lie elsewhere) that place must not have the colour
# there, or the face picture rather than the hand could have put it there.
check_hands() {
    local png_var=${1}_png seg_var=${1}_segments size_var=${1}_size
    local png=${!png_var} segments=${!seg_var} what x y r g b radius
    while read -r what x y r g b radius; do
        if sys_has_colour "$png" "$x" "$y" "$r $g $b" "$radius"; then
            sys_pass "$1: $what is $r,$g,$b at ($x,$y) in a ${!size_var} client area"
        else
            sys_fail "$1: $what: expected $r,$g,$b within $radius px of ($x,$y) in a ${!size_var} client area, found $(sys_pixel "$png" "$x" "$y") at that pixel ($png)"
        fi
        [[ $# -ge 2 ]] || continue
        local other_png_var=${2}_png other_seg_var=${2}_segments
        near_segments "${!other_seg_var}" "$x" "$y" &&
            sys_die "the test times overlap: a hand of $2 also passes near ($x,$y)"
        if sys_has_colour "${!other_png_var}" "$x" "$y" "$r $g $b" "$radius"; then
            sys_fail "$1: $what: $r,$g,$b is at ($x,$y) in $2 too, where no hand passes (${!other_png_var})"
        fi
    done < <(check_points "$segments")
}

# date_text NAME WINDOW: "COUNT LEFTMOST RIGHTMOST MASK" of the dark pixels in that date window,
# scaled to the run's client size.
date_text() {
    local size_var=${1}_size png_var=${1}_png
    # shellcheck disable=SC2086
    sys_dark_region "${!png_var}" $(sys_picture_box ${!size_var} $2)
}

# check_width NAME: the outer width is the clock's width for the outer height, frame included.
check_width() {
    local id_var=${1}_id size_var=${1}_size w h left right top bottom expected
    read -r w h <<<"${!size_var}"
    read -r left right top bottom <<<"$(sys_frame "${!id_var}")"
    expected=$(($(sys_dial --rule-width $((h + top + bottom))) - left - right))
    if ((w == expected)); then
        sys_pass "$1: client width $w follows the height $h"
    else
        sys_fail "$1: client area ${w}x$h in a frame of $left,$right,$top,$bottom: expected width $expected"
    fi
}

# Sunday 1st and Saturday 28th; the hands of the two times lie apart from each other.
run_clock first "2026-03-01 10:08:37"
sys_stop_clock
run_clock late "2026-03-28 04:41:13"

check_width late
if [[ $first_size != "$late_size" ]]; then
    sys_fail "the window opened at $first_size the first time and at $late_size the second"
    check_hands first
    check_hands late
else
    check_hands first late
    check_hands late first
fi

# The date: text in both windows, drawn black on white; one digit is narrower than two; another
# day and weekday give other text.
for run in first late; do
    for window in WEEKDAY_WINDOW DAY_WINDOW; do
        read -r count _ <<<"$(date_text "$run" "${!window}")"
        if ((count > 0)); then
            sys_pass "$run: ${window%_WINDOW} window holds dark text"
        else
            png_var=${run}_png
            sys_fail "$run: no dark text in the ${window%_WINDOW} window (${!png_var})"
        fi
    done
    png_var=${run}_png size_var=${run}_size
    # shellcheck disable=SC2086
    read -r x0 y0 x1 y1 <<<"$(sys_picture_box ${!size_var} $DAY_WINDOW)"
    sys_has_colour "${!png_var}" $(((x0 + x1) / 2)) $(((y0 + y1) / 2)) "255 255 255" 6 ||
        sys_fail "$run: no opaque white behind the day (${!png_var})"
done
read -r _ lo1 hi1 day1 <<<"$(date_text first "$DAY_WINDOW")"
read -r _ lo28 hi28 day28 <<<"$(date_text late "$DAY_WINDOW")"
if ((hi1 - lo1 < hi28 - lo28)); then
    sys_pass "day 1 is narrower than day 28"
else
    sys_fail "day 1 spans columns $lo1..$hi1 of the day window, day 28 spans $lo28..$hi28: expected one digit narrower than two"
fi
[[ $day1 != "$day28" ]] || sys_fail "days 1 and 28 show the same text"
read -r _ _ _ sunday <<<"$(date_text first "$WEEKDAY_WINDOW")"
read -r _ _ _ saturday <<<"$(date_text late "$WEEKDAY_WINDOW")"
[[ $sunday != "$saturday" ]] || sys_fail "Sunday and Saturday show the same weekday text"

# The user makes the window taller: the picture and the hands follow the new client size.
xdotool windowsize "$late_id" 520 700
# The window manager applies the new size, then the clock corrects its width.
desk wait-client "$late_id" 5 h=700 || true
sys_settle "$late_id" 5 >/dev/null || sys_log "the width rule did not settle within 5 s of the resize"
before=$late_size
shoot_when_drawn late "04:41:13"
if [[ $late_size == "$before" ]]; then
    sys_fail "the client size stayed $before after a resize to 520x700"
else
    sys_log "resized: client area $before -> $late_size"
    check_width late
    check_hands late
    read -r count _ <<<"$(date_text late "$DAY_WINDOW")"
    ((count > 0)) || sys_fail "after the resize the day window holds no dark text ($late_png)"
fi
