# The date is written again when the minute changes, not only at the first tick: started shortly
# before midnight on Tuesday 31 March, the clock must show Wednesday 1 a few seconds later.
#
# usage: midnight.sh ORVANTA DIALPROBE

source "$(dirname "$0")/lib.sh"
readonly CLOCK=$1
readonly WEEKDAY_WINDOW="231 254 258 269" DAY_WINDOW="281 254 301 269"
sys_begin midnight 60
sys_start_display

# "COUNT LEFTMOST RIGHTMOST MASK" of the dark pixels in a date window of a screenshot.
date_text() {
    # shellcheck disable=SC2086
    sys_dark_region "$1" $(sys_picture_box $size $2)
}

# The clock starts at 23:59:54 and runs on from there.
sys_start_clock_at "@2026-03-31 23:59:54" "$CLOCK"
id=$(sys_wait_window '^Zovodivazora Orvanta$' 10) || {
    sys_fail "no clock window within 10 s"
    exit 1
}

size=$(sys_client_size "$id")
end=$(sys_deadline 4)
while :; do
    png=$(sys_shot "$id" before)
    read -r count lo hi day <<<"$(date_text "$png" "$DAY_WINDOW")"
    ((count > 0)) && break
    sys_before "$end" || { sys_fail "no day shown within 4 s ($png)"; exit 1; }
    sleep 0.2
done
read -r _ _ _ weekday <<<"$(date_text "$png" "$WEEKDAY_WINDOW")"
width=$((hi - lo + 1))

# Past midnight the day must turn from two digits to one, and the weekday change.
end=$(sys_deadline 10)
while :; do
    size=$(sys_client_size "$id")
    png=$(sys_shot "$id" after)
    read -r count lo hi newday <<<"$(date_text "$png" "$DAY_WINDOW")"
    read -r _ _ _ newweekday <<<"$(date_text "$png" "$WEEKDAY_WINDOW")"
    ((count > 0 && hi - lo + 1 < width)) && [[ $newweekday != "$weekday" ]] && break
    sys_before "$end" || {
        sys_fail "10 s after 31 March (day $width px wide) the date has not turned: day $((hi - lo + 1)) px wide, weekday $([[ $newweekday == "$weekday" ]] && echo unchanged || echo changed) ($png)"
        exit 1
    }
    sleep 0.3
done
sys_pass "the date turned from 31 to 1 at midnight"
